#ifndef HARDEL_IFACES_PROCESSOR_H
#define HARDEL_IFACES_PROCESSOR_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>
#include <Hardel/processor.h>

namespace Hardel
{
namespace Ifaces
{
/// Contract of a backend processor.
class HARDEL_EXPORT Processor : public virtual DeviceInterface
{
public:
    ~Processor() override;

    virtual int number() const = 0;
    /// The highest clock speed; an int, which the frontend property widens with its sign.
    virtual int maxSpeed() const = 0;
    virtual bool canChangeFrequency() const = 0;
    virtual Hardel::Processor::InstructionSets instructionSets() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Processor, "org.brunto.Hardel.Ifaces.Processor/0.1")

#endif
