#ifndef HARDEL_PROCESSOR_H
#define HARDEL_PROCESSOR_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QFlags>

namespace Hardel
{
class ProcessorPrivate;
class Device;

/**
 * \brief A processor: its number, highest speed, frequency scaling and instruction set extensions.
 * \headerfile processor.h <Hardel/Processor>
 */
class HARDEL_EXPORT Processor : public DeviceInterface
{
    Q_OBJECT
    /// The processor's number. \sa number()
    Q_PROPERTY(int number READ number)
    /// The highest clock speed, widened with its sign. \sa maxSpeed()
    Q_PROPERTY(qulonglong maxSpeed READ maxSpeedProperty)
    /// Whether the clock speed can change. \sa canChangeFrequency()
    Q_PROPERTY(bool canChangeFrequency READ canChangeFrequency)
    /// The instruction set extensions. \sa instructionSets()
    Q_PROPERTY(InstructionSets instructionSets READ instructionSets)
    Q_DECLARE_PRIVATE(Processor)

public:
    // Keys in registration order; IntelSse4 and IntelSse41 name the same bit.
    /// An instruction set extension; a processor has several (InstructionSets).
    enum InstructionSet : int {
        NoExtensions = 0x0, ///< none; also without a backend
        IntelMmx = 0x1,     ///< MMX
        IntelSse = 0x2,     ///< SSE
        IntelSse2 = 0x4,    ///< SSE2
        IntelSse3 = 0x8,    ///< SSE3
        IntelSsse3 = 0x80,  ///< SSSE3
        IntelSse4 = 0x10,   ///< SSE4 (the same bit as IntelSse41)
        IntelSse41 = 0x10,  ///< SSE4.1 (the same bit as IntelSse4)
        IntelSse42 = 0x100, ///< SSE4.2
        Amd3DNow = 0x20,    ///< 3DNow!
        AltiVec = 0x40      ///< AltiVec
    };
    Q_ENUM(InstructionSet)
    /// A set of InstructionSet flags.
    Q_DECLARE_FLAGS(InstructionSets, InstructionSet)
    Q_FLAG(InstructionSets)

    /// Deleted by the device that owns it, never by the caller.
    ~Processor() override;

    /// The DeviceInterface::Type of this class, for Device::as<Processor>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Processor; }

    /// The processor's number among the machine's processors; 0 without a backend.
    int number() const;
    /**
     * The highest clock speed, 0 without a backend. The property maxSpeed is unsigned 64-bit and
     * widens this value with its sign, so a negative speed reads as a very large number there.
     */
    int maxSpeed() const;
    /// Whether the clock speed can change (frequency scaling); false without a backend.
    bool canChangeFrequency() const;
    /// The instruction set extensions; NoExtensions without a backend.
    InstructionSets instructionSets() const;

private:
    explicit Processor(QObject *backendObject);
    qulonglong maxSpeedProperty() const;
    friend class Device;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Hardel::Processor::InstructionSets)

#endif
