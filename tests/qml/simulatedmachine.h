/*
 * Lets tests hot-plug simulated devices and change their properties from C++. The three helpers
 * ask manager() anew at every call and return false when it gives null; true from plug() or
 * unplug() says only that the slot was found and called, not that a device came or went.
 */
#ifndef HARDEL_TESTS_QML_SIMULATEDMACHINE_H
#define HARDEL_TESTS_QML_SIMULATEDMACHINE_H

// The controls of the simulated machine that the model and panel tests drive: the one place
// that finds the calling thread's simulated manager.

#include <Hardel/devicenotifier.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/managerbase_p.h>

#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace SimulatedMachine
{
inline Hardel::Backends::Fake::FakeManager *manager()
{
    // The private base is reached by class name and comes back as a void pointer, so the cast must
    // name that same class.
    auto *base = static_cast<Hardel::ManagerBasePrivate *>(Hardel::DeviceNotifier::instance()->qt_metacast("ManagerBasePrivate"));
    const QList<QObject *> managers = base ? base->managerList() : QList<QObject *>();
    return managers.isEmpty() ? nullptr : qobject_cast<Hardel::Backends::Fake::FakeManager *>(managers.first());
}

inline bool plug(const QString &udi)
{
    return manager() && QMetaObject::invokeMethod(manager(), "plug", Q_ARG(QString, udi));
}

inline bool unplug(const QString &udi)
{
    return manager() && QMetaObject::invokeMethod(manager(), "unplug", Q_ARG(QString, udi));
}

inline bool setDeviceProperty(const QString &udi, const QString &key, const QVariant &value)
{
    Hardel::Backends::Fake::FakeDevice *device = manager() ? manager()->loadedDevice(udi) : nullptr;
    return device && device->setProperty(key, value);
}
}

#endif
