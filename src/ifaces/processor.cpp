/*
 * Defines the processor contract's destructor once, instead of inline in each including unit.
 */
#include <Hardel/Ifaces/processor.h>

Hardel::Ifaces::Processor::~Processor() = default;
