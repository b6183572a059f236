#include <Hardel/processor.h>
#include <Hardel/private/processor_p.h>

#include <Hardel/Ifaces/processor.h>
#include <Hardel/private/flagvariant_p.h>

using namespace Hardel;

namespace
{
// Known by name and convertible to numbers, so that reading instructionSets gives an
// InstructionSets value whose toInt() is the bit set, whoever asked first. Registered when the
// library is loaded, before any thread can race on Qt's type table.
void registerTypes()
{
    qRegisterMetaType<Processor::InstructionSet>();
    registerFlagConversions<Processor::InstructionSets>();
}
}
Q_CONSTRUCTOR_FUNCTION(registerTypes)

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
    return d_func()->call(InstructionSets(NoExtensions), &Ifaces::Processor::instructionSets);
}
