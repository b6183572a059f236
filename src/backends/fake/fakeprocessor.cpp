/*
 * Converts the device's properties to processor traits on each call; only the instruction sets
 * need a word table, the rest rely on QVariant conversion.
 */
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakeprocessor.h>
#include <Hardel/private/fakewords.h>

using namespace Hardel::Backends::Fake;

FakeProcessor::FakeProcessor(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeProcessor::~FakeProcessor() = default;

int FakeProcessor::number() const
{
    // Text that is not a number converts to 0, which a caller cannot tell from a processor
    // numbered 0.
    return simulatedDevice()->property(QStringLiteral("number")).toInt();
}

int FakeProcessor::maxSpeed() const
{
    return simulatedDevice()->property(QStringLiteral("maxSpeed")).toInt();
}

bool FakeProcessor::canChangeFrequency() const
{
    return simulatedDevice()->property(QStringLiteral("canChangeFrequency")).toBool();
}

Hardel::Processor::InstructionSets FakeProcessor::instructionSets() const
{
    const QString key = QStringLiteral("instructionSets");
    // Flags of all matching pieces are OR-ed: "mmx,sse2" gives 1 | 4 = 5, and unknown words add
    // nothing.
    const int flags = FakeWords::value(Hardel::DeviceInterface::Processor, key,
                                       simulatedDevice()->property(key).toString());
    return Hardel::Processor::InstructionSets(flags);
}
