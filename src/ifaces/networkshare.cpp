/*
 * Gives the network share contract its destructor body, needed by every implementing class.
 */
#include <Hardel/Ifaces/networkshare.h>

Hardel::Ifaces::NetworkShare::~NetworkShare() = default;
