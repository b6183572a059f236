/*
 * Answers the processor interface by reading one field of the device's data() per getter. Nothing
 * is computed or cached here, so each call reports what data() holds at that moment.
 */
#include <Hardel/private/linuxprocessor.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxProcessor::LinuxProcessor(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
}

LinuxProcessor::~LinuxProcessor() = default;

int LinuxProcessor::number() const
{
    return data().number;
}

int LinuxProcessor::maxSpeed() const
{
    return data().maxSpeed;
}

bool LinuxProcessor::canChangeFrequency() const
{
    return data().canChangeFrequency;
}

Hardel::Processor::InstructionSets LinuxProcessor::instructionSets() const
{
    return data().instructionSets;
}
