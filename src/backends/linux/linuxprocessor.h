#ifndef HARDEL_BACKENDS_LINUX_LINUXPROCESSOR_H
#define HARDEL_BACKENDS_LINUX_LINUXPROCESSOR_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/processor.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A processor: its number, cpufreq's maximum speed and the instruction sets of its CPU flags.
 */
class HARDEL_EXPORT LinuxProcessor : public LinuxDeviceInterface, public Hardel::Ifaces::Processor
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Processor)

public:
    explicit LinuxProcessor(LinuxDevice *device);
    ~LinuxProcessor() override;

    int number() const override;
    int maxSpeed() const override;
    bool canChangeFrequency() const override;
    Hardel::Processor::InstructionSets instructionSets() const override;
};
}
}
}

#endif
