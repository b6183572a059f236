#ifndef HARDEL_PROCESSOR_H
#define HARDEL_PROCESSOR_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QFlags>

namespace Hardel
{
class ProcessorPrivate;
class Device;

/// A processor: its number, highest speed, frequency scaling and instruction set extensions.
class HARDEL_EXPORT Processor : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(int number READ number)
    Q_PROPERTY(qulonglong maxSpeed READ maxSpeedProperty)
    Q_PROPERTY(bool canChangeFrequency READ canChangeFrequency)
    Q_PROPERTY(InstructionSets instructionSets READ instructionSets)
    Q_DECLARE_PRIVATE(Processor)

public:
    // Keys in registration order; IntelSse4 and IntelSse41 name the same bit.
    enum InstructionSet : int {
        NoExtensions = 0x0,
        IntelMmx = 0x1,
        IntelSse = 0x2,
        IntelSse2 = 0x4,
        IntelSse3 = 0x8,
        IntelSsse3 = 0x80,
        IntelSse4 = 0x10,
        IntelSse41 = 0x10,
        IntelSse42 = 0x100,
        Amd3DNow = 0x20,
        AltiVec = 0x40
    };
    Q_ENUM(InstructionSet)
    Q_DECLARE_FLAGS(InstructionSets, InstructionSet)
    Q_FLAG(InstructionSets)

    ~Processor() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Processor; }

    /// 0 without a backend.
    int number() const;
    /**
     * The highest clock speed, 0 without a backend. The property maxSpeed is unsigned 64-bit and
     * widens this value with its sign, so a negative speed reads as a very large number there.
     */
    int maxSpeed() const;
    bool canChangeFrequency() const;
    InstructionSets instructionSets() const;

private:
    explicit Processor(QObject *backendObject);
    qulonglong maxSpeedProperty() const;
    friend class Device;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Hardel::Processor::InstructionSets)

#endif
