#ifndef HARDEL_TESTS_STORAGETESTHELPERS_H
#define HARDEL_TESTS_STORAGETESTHELPERS_H

// Reaching behind the frontend in the storage tests: the simulated manager of the calling
// thread and the backend object behind a typed interface.

#include <Hardel/SimulatedMachine>
#include <Hardel/deviceinterface.h>
#include <Hardel/private/fakemanager.h>

#include <QtCore/QList>
#include <QtCore/QString>

namespace StorageTest
{
/// The simulated manager loaded by the calling thread's registry, or null.
inline Hardel::Backends::Fake::FakeManager *fakeManager()
{
    return Hardel::SimulatedMachine().manager();
}

/// The backend capability object behind @p iface (null once it is gone).
struct BackendOf {
    static QObject *get(const Hardel::DeviceInterface *iface) { return Hardel::SimulatedMachine::backendObject(iface); }
};
}

#endif
