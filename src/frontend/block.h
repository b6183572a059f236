#ifndef HARDEL_BLOCK_H
#define HARDEL_BLOCK_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
class BlockPrivate;

/// A block device node: the device numbers and the device file of a drive or volume.
class HARDEL_EXPORT Block : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(int major READ deviceMajor)
    Q_PROPERTY(int minor READ deviceMinor)
    Q_PROPERTY(QString device READ device)
    Q_DECLARE_PRIVATE(Block)

public:
    ~Block() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Block; }

    /// The major device number; 0 without a backend.
    int deviceMajor() const;
    /// The minor device number; 0 without a backend.
    int deviceMinor() const;
    /// The device file, e.g. "/dev/sda1"; empty without a backend.
    QString device() const;

private:
    explicit Block(QObject *backendObject);
    friend class Device;
};
}

#endif
