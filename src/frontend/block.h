#ifndef HARDEL_BLOCK_H
#define HARDEL_BLOCK_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
class BlockPrivate;

/**
 * \brief A block device node: the device numbers and the device file of a drive or volume.
 * \headerfile block.h <Hardel/Block>
 *
 * A drive or volume device usually offers Block beside StorageDrive or StorageVolume; it is a
 * separate interface object (StorageDrive and StorageVolume do not derive from Block).
 */
class HARDEL_EXPORT Block : public DeviceInterface
{
    Q_OBJECT
    /// The major device number. \sa deviceMajor()
    Q_PROPERTY(int major READ deviceMajor)
    /// The minor device number. \sa deviceMinor()
    Q_PROPERTY(int minor READ deviceMinor)
    /// The device file. \sa device()
    Q_PROPERTY(QString device READ device)
    Q_DECLARE_PRIVATE(Block)

public:
    /// Deleted by the device that owns it, never by the caller.
    ~Block() override;

    /// The DeviceInterface::Type of this class, for Device::as<Block>().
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
