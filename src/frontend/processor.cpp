/*
 * Answers each getter by asking the backend object through the private class's call(), whose first
 * argument is the answer when there is no backend. Nothing is cached here, so every read asks
 * again.
 */
#include <Hardel/processor.h>
#include <Hardel/private/processor_p.h>

#include <Hardel/Ifaces/processor.h>

using namespace Hardel;

Processor::Processor(QObject *backendObject)
    : DeviceInterface(*new ProcessorPrivate(), backendObject)
{
}

Processor::~Processor() = default;

int Processor::number() const
{
    return d_func()->call(0, &Ifaces::Processor::number);
}

int Processor::maxSpeed() const
{
    return d_func()->call(0, &Ifaces::Processor::maxSpeed);
}

qulonglong Processor::maxSpeedProperty() const
{
    // Widened through the signed type, so -1 reads as the largest unsigned value.
    return qulonglong(qlonglong(maxSpeed()));
}

bool Processor::canChangeFrequency() const
{
    return d_func()->call(false, &Ifaces::Processor::canChangeFrequency);
}

Processor::InstructionSets Processor::instructionSets() const
{
    // The answer is a bit set: MMX with SSE gives 0x1 | 0x2 = 0x3.
    return d_func()->call(InstructionSets(NoExtensions), &Ifaces::Processor::instructionSets);
}
