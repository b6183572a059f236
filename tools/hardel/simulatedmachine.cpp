#include "simulatedmachine.h"

#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/private/deviceinterface_p.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/managerbase_p.h>

#include <QtCore/QHash>
#include <QtCore/QMetaMethod>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Fake::FakeDevice;
using Hardel::Backends::Fake::FakeManager;

namespace
{
// The frontend keeps its record of a typed interface protected; a member pointer formed
// through a derived class reads it without touching the object's type.
struct InterfaceBackend : DeviceInterface {
    static QObject *of(const DeviceInterface *iface)
    {
        DeviceInterfacePrivate *DeviceInterface::*record = &InterfaceBackend::d_ptr;
        const DeviceInterfacePrivate *d = iface->*record;
        return d ? d->backend() : nullptr;
    }
};
}

SimulatedMachine::SimulatedMachine()
{
    auto *base = static_cast<ManagerBasePrivate *>(DeviceNotifier::instance()->qt_metacast("ManagerBasePrivate"));
    if (!base) {
        return;
    }
    const QList<QObject *> managers = base->managerList();
    for (QObject *manager : managers) {
        if (auto *fake = qobject_cast<FakeManager *>(manager)) {
            m_manager = fake;
            return;
        }
    }
}

bool SimulatedMachine::isValid() const
{
    return !m_manager.isNull();
}

FakeDevice *SimulatedMachine::device(const QString &udi) const
{
    return m_manager ? m_manager->loadedDevice(udi) : nullptr;
}

QList<SimulatedMachine::Descendant> SimulatedMachine::descendants(const QString &udi) const
{
    if (!device(udi)) {
        return {};
    }
    // Depth below udi for every present device whose parent chain reaches it.
    QHash<QString, QString> parentOf;
    const QStringList all = m_manager->allUdis();
    for (const QString &u : all) {
        if (FakeDevice *d = m_manager->loadedDevice(u)) {
            parentOf.insert(u, d->parentUdi());
        }
    }
    QList<Descendant> below;
    for (const QString &u : all) {
        int depth = 0;
        QString up = u;
        // Bounded walk: a parent loop in the file must not hang the tool.
        for (int steps = 0; steps <= all.size() && !up.isEmpty() && up != udi; ++steps) {
            up = parentOf.value(up);
            ++depth;
        }
        if (up == udi && u != udi) {
            below.append({u, depth});
        }
    }
    // Deepest first; devices of one depth in the manager's (UDI) order.
    std::stable_sort(below.begin(), below.end(), [](const Descendant &a, const Descendant &b) { return a.depth > b.depth; });
    return below;
}

bool SimulatedMachine::plug(const QString &udi)
{
    if (!m_manager || m_manager->loadedDevice(udi)) {
        return false;
    }
    m_manager->plug(udi);
    return m_manager->loadedDevice(udi) != nullptr;
}

bool SimulatedMachine::unplug(const QString &udi)
{
    if (!device(udi)) {
        return false;
    }
    m_manager->unplug(udi);
    return true;
}

bool SimulatedMachine::invokeBatterySlot(const QString &udi, const char *slot, int value, QString *error)
{
    Device device(udi);
    DeviceInterface *battery = device.asDeviceInterface(DeviceInterface::Battery);
    QObject *backend = battery ? InterfaceBackend::of(battery) : nullptr;
    if (!backend) {
        *error = QStringLiteral("%1 has no battery").arg(udi);
        return false;
    }
    // Look the slot up by name: its parameter may be declared as an enumeration, which travels
    // as an int of the declared type.
    const QMetaObject *mo = backend->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        if (method.name() == slot && method.parameterCount() == 1) {
            const QByteArray type = method.parameterTypes().constFirst();
            if (method.invoke(backend, Qt::DirectConnection, QGenericArgument(type.constData(), &value))) {
                return true;
            }
        }
    }
    *error = QStringLiteral("the battery of %1 has no slot %2").arg(udi, QLatin1String(slot));
    return false;
}
