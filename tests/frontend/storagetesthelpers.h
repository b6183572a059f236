#ifndef HARDEL_TESTS_STORAGETESTHELPERS_H
#define HARDEL_TESTS_STORAGETESTHELPERS_H

// Reaching behind the frontend in the storage tests: the simulated manager of the calling
// thread and the backend object behind a typed interface.

#include <Hardel/deviceinterface.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/private/deviceinterface_p.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/managerbase_p.h>

#include <QtCore/QList>
#include <QtCore/QString>

namespace StorageTest
{
/// The simulated manager loaded by the calling thread's registry, or null.
inline Hardel::Backends::Fake::FakeManager *fakeManager()
{
    auto *base = static_cast<Hardel::ManagerBasePrivate *>(
        Hardel::DeviceNotifier::instance()->qt_metacast("ManagerBasePrivate"));
    if (!base) {
        return nullptr;
    }
    const QList<QObject *> managers = base->managerList();
    for (QObject *manager : managers) {
        if (auto *fake = qobject_cast<Hardel::Backends::Fake::FakeManager *>(manager)) {
            return fake;
        }
    }
    return nullptr;
}

/// The backend capability object behind @p iface (null once it is gone).
struct BackendOf : Hardel::DeviceInterface {
    static QObject *get(const Hardel::DeviceInterface *iface)
    {
        return iface ? (iface->*(&BackendOf::d_ptr))->backend() : nullptr;
    }
};
}

#endif
