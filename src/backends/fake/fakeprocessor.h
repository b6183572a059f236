#ifndef HARDEL_BACKENDS_FAKE_FAKEPROCESSOR_H
#define HARDEL_BACKENDS_FAKE_FAKEPROCESSOR_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/processor.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// A simulated processor, read from the device properties "number", "maxSpeed",
/// "canChangeFrequency" and "instructionSets" (a comma list of instruction set words).
class HARDEL_EXPORT FakeProcessor : public FakeDeviceInterface, public Hardel::Ifaces::Processor
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Processor)

public:
    explicit FakeProcessor(FakeDevice *device);
    ~FakeProcessor() override;

public Q_SLOTS:
    int number() const override;
    int maxSpeed() const override;
    bool canChangeFrequency() const override;
    Hardel::Processor::InstructionSets instructionSets() const override;
};
}
}
}

#endif
