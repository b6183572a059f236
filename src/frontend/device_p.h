#ifndef HARDEL_DEVICE_P_H
#define HARDEL_DEVICE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// code and test drivers, and may change from version to version.
//

#include <Hardel/Ifaces/shareddevices.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSharedData>

namespace Hardel
{
class DeviceManagerPrivate;
namespace Ifaces
{
class Device;
}

/**
 * The record that every Device handle for one UDI in one thread shares. It owns the backend
 * device object and the typed interfaces made for it. Its reference count counts handles, plus
 * one while the interface cache is not empty.
 */
class HARDEL_EXPORT DevicePrivate : public QObject, public QSharedData
{
    Q_OBJECT

public:
    explicit DevicePrivate(const QString &udi);
    ~DevicePrivate() override;

    const QString &udi() const;

    /// The backend device object, made on the first question after makeBackendOnDemand().
    QObject *attachedBackend() const;
    /// The attached object as a backend device, cast once when it was attached.
    Ifaces::Device *backendDevice() const;
    /// What answers the device's plain questions: the object its manager shares while the
    /// record has none of its own and would make one on demand, else backendDevice().
    const Ifaces::Device *answeringDevice() const
    {
        // Asked before every answer of a listing's records: the shared object found before,
        // while its manager's devices are unchanged, without a call.
        if (m_shared && m_backendOnDemand && m_sharedVersion == m_sharer->sharedDevicesVersion()) {
            return m_shared;
        }
        return findAnsweringDevice();
    }
    void attachBackend(QObject *object);
    /// The registry makes the backend object when it is first asked for: most records of a
    /// listing are never asked anything but their UDI.
    void makeBackendOnDemand();

    DeviceInterface *cachedInterface(const DeviceInterface::Type &type) const;
    void cacheInterface(const DeviceInterface::Type &type, DeviceInterface *interface);

    /// The registry that lists this record and is told when it is destroyed; null for none.
    void setRegistry(DeviceManagerPrivate *registry);

public Q_SLOTS:
    void _k_destroyed(QObject *object);

protected:
    bool event(QEvent *event) override;

private:
    const Ifaces::Device *findAnsweringDevice() const;
    // Connects the backend object's destroyed() to _k_destroyed(), once per object.
    void watchBackend();

    QString m_udi;
    QPointer<QObject> m_backendObject;
    Ifaces::Device *m_backendDevice = nullptr; // m_backendObject's cast, read only while it lives
    QMetaObject::Connection m_backendDestroyed; // cut by handle: a pattern disconnect searches
    QMap<DeviceInterface::Type, QPointer<DeviceInterface>> m_ifaces;
    DeviceManagerPrivate *m_registry = nullptr;
    // The manager that shares this device's answers, and what it gave (see answeringDevice()).
    mutable const Ifaces::SharedDevices *m_sharer = nullptr;
    mutable const Ifaces::Device *m_shared = nullptr;
    mutable quint64 m_sharedVersion = 0;
    mutable bool m_sharerKnown = false;
    bool m_backendOnDemand = false;
};
}

#endif
