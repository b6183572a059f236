/*
 * Defines the battery contract's destructor out of line; every implementing class's destructor
 * calls it.
 */
#include <Hardel/Ifaces/battery.h>

Hardel::Ifaces::Battery::~Battery() = default;
