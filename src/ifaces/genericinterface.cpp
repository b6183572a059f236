/*
 * Defines the root destructor of the property contract, which has no base to inherit one from.
 */
#include <Hardel/Ifaces/genericinterface.h>

using namespace Hardel::Ifaces;

GenericInterface::~GenericInterface() = default;
