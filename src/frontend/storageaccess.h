#ifndef HARDEL_STORAGEACCESS_H
#define HARDEL_STORAGEACCESS_H

#include <Hardel/deviceinterface.h>
#include <Hardel/errortype.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Hardel
{
class StorageAccessPrivate;

/**
 * \brief Making a volume accessible: mounting and unmounting it.
 * \headerfile storageaccess.h <Hardel/StorageAccess>
 *
 * setup() and teardown() return the backend's answer; the backend announces the change of
 * state with accessibilityChanged(), and may report completion with setupDone() and
 * teardownDone() and requests with setupRequested() and teardownRequested(). The frontend adds
 * no signal of its own. The simulated backend mounts synchronously and announces only the
 * change of accessibility, which arrives before setup() returns; a program that works with
 * both kinds of backend checks isAccessible() after setup() and otherwise waits for the signal:
 *
 * \snippet mountvolume/main.cpp mount
 */
class HARDEL_EXPORT StorageAccess : public DeviceInterface
{
    Q_OBJECT
    /// Whether the volume is mounted. \sa isAccessible()
    Q_PROPERTY(bool accessible READ isAccessible)
    /// The mount path. \sa filePath()
    Q_PROPERTY(QString filePath READ filePath)
    /// Whether applications should hide the volume. \sa isIgnored()
    Q_PROPERTY(bool ignored READ isIgnored)
    /// Whether the volume is encrypted. \sa isEncrypted()
    Q_PROPERTY(bool encrypted READ isEncrypted)
    Q_DECLARE_PRIVATE(StorageAccess)

public:
    /// Deleted by the device that owns it, never by the caller.
    ~StorageAccess() override;

    /// The DeviceInterface::Type of this class, for Device::as<StorageAccess>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageAccess; }

    /// Whether the volume is mounted; false without a backend.
    bool isAccessible() const;
    /**
     * The mount path; empty without a backend. Backends of real hardware report it empty while
     * the volume is not mounted; the simulated backend keeps the path of its machine description
     * file either way.
     */
    QString filePath() const;
    /// Whether applications should hide the volume; true without a backend.
    bool isIgnored() const;
    /// Whether the volume is encrypted; false without a backend.
    bool isEncrypted() const;

    /**
     * Asks the backend to mount the volume; false when it refuses (the simulated backend refuses
     * a mounted or broken volume) or there is no backend. Invokable, as teardown() is, so that
     * QML code can call it on the object it is handed.
     */
    Q_INVOKABLE bool setup();
    /**
     * Asks the backend to unmount the volume; false when it refuses (the simulated backend
     * refuses a volume that is not mounted, or a broken one) or there is no backend.
     */
    Q_INVOKABLE bool teardown();

Q_SIGNALS:
    /// The volume was mounted (\p accessible true) or unmounted; isAccessible() answers the new state by now.
    void accessibilityChanged(bool accessible, const QString &udi);
    /// A mount finished with \p error and the backend's \p errorData.
    void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    /// An unmount finished with \p error and the backend's \p errorData.
    void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    /// A mount was requested, by this program or another.
    void setupRequested(const QString &udi);
    /// An unmount was requested, by this program or another.
    void teardownRequested(const QString &udi);

private:
    explicit StorageAccess(QObject *backendObject);
    friend class Device;
};
}

#endif
