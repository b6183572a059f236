/*
 * Defines the base destructor that runs last among a capability object's contracts.
 */
#include <Hardel/Ifaces/deviceinterface.h>

using namespace Hardel::Ifaces;

DeviceInterface::~DeviceInterface() = default;
