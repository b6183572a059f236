#ifndef HARDEL_IFACES_PROCESSOR_H
#define HARDEL_IFACES_PROCESSOR_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>
#include <Hardel/processor.h>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of a backend processor.
 * \headerfile processor.h <Hardel/Ifaces/processor.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.Processor/0.1".
 */
class HARDEL_EXPORT Processor : public virtual DeviceInterface
{
public:
    /// Virtual, for deletion through the contract.
    ~Processor() override;

    /// Answers Hardel::Processor::number().
    virtual int number() const = 0;
    /// The highest clock speed; an int, which the frontend property widens with its sign.
    virtual int maxSpeed() const = 0;
    /// Answers Hardel::Processor::canChangeFrequency().
    virtual bool canChangeFrequency() const = 0;
    /// Answers Hardel::Processor::instructionSets().
    virtual Hardel::Processor::InstructionSets instructionSets() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Processor, "org.brunto.Hardel.Ifaces.Processor/0.1")

#endif
