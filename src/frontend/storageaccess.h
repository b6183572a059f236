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
 * Making a volume accessible: mounting and unmounting it.
 *
 * setup() and teardown() return the backend's answer; the backend announces the change of
 * state with accessibilityChanged(), and may report completion with setupDone() and
 * teardownDone(). The simulated backend mounts synchronously: accessibilityChanged() arrives
 * before setup() returns.
 */
class HARDEL_EXPORT StorageAccess : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(bool accessible READ isAccessible)
    Q_PROPERTY(QString filePath READ filePath)
    Q_PROPERTY(bool ignored READ isIgnored)
    Q_PROPERTY(bool encrypted READ isEncrypted)
    Q_DECLARE_PRIVATE(StorageAccess)

public:
    ~StorageAccess() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageAccess; }

    /// Whether the volume is mounted; false without a backend.
    bool isAccessible() const;
    /// The mount path; empty while not mounted or without a backend.
    QString filePath() const;
    /// Whether applications should hide it; true without a backend.
    bool isIgnored() const;
    bool isEncrypted() const;

    /// Asks the backend to mount the volume; false when it refuses or there is no backend.
    bool setup();
    /// Asks the backend to unmount the volume; false when it refuses or there is no backend.
    bool teardown();

Q_SIGNALS:
    void accessibilityChanged(bool accessible, const QString &udi);
    void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    void setupRequested(const QString &udi);
    void teardownRequested(const QString &udi);

private:
    explicit StorageAccess(QObject *backendObject);
    friend class Device;
};
}

#endif
