#include <Hardel/simulatedmachine.h>

#include "simulatedmachine_p.h"

#include <Hardel/device.h>
#include <Hardel/private/deviceinterface_p.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/fakebattery.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/storageaccess.h>

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QThreadStorage>
#include <QtCore/QVector>

#include <algorithm>
#include <functional>

using namespace Hardel;
using Hardel::Backends::Fake::FakeBattery;
using Hardel::Backends::Fake::FakeDevice;
using Hardel::Backends::Fake::FakeManager;
using Result = SimulatedMachine::Result;

namespace
{
const QString brokenReason = QStringLiteral("the device is broken");

Result notPresent(const QString &udi)
{
    return Result::failed(QStringLiteral("no device %1 (unknown or unplugged)").arg(udi));
}

// A battery announces a change only through its own capability object, and a frontend Battery
// forwards the signals of the one object it wraps: the controls act on that object, which the
// frontend makes on first use.
FakeBattery *batteryOf(const QString &udi)
{
    Device device(udi);
    return SimulatedMachine::backendObject<FakeBattery>(device.asDeviceInterface(DeviceInterface::Battery));
}
}

SimulatedMachinePrivate *SimulatedMachinePrivate::forThisThread()
{
    static QThreadStorage<QExplicitlySharedDataPointer<SimulatedMachinePrivate>> slot;
    if (!slot.hasLocalData()) {
        auto *record = new SimulatedMachinePrivate;
        const QList<QObject *> managers = DeviceManagerPrivate::instance()->managerList();
        for (QObject *manager : managers) {
            if (auto *fake = qobject_cast<FakeManager *>(manager)) {
                record->manager = fake;
                break;
            }
        }
        slot.setLocalData(QExplicitlySharedDataPointer<SimulatedMachinePrivate>(record));
    }
    return slot.localData().data();
}

QList<SimulatedMachinePrivate::Descendant> SimulatedMachinePrivate::descendants(const QString &udi) const
{
    if (!manager || !manager->loadedDevice(udi)) {
        return {};
    }
    // One pass builds the children of every present device; a walk down from udi then visits
    // each descendant once, so a deep chain costs no more than a wide one. The visited set keeps
    // a parent loop in the file from running forever.
    const QStringList all = manager->allUdis();
    QHash<QString, QVector<int>> childrenOf;
    for (int i = 0; i < all.size(); ++i) {
        if (FakeDevice *d = manager->loadedDevice(all.at(i))) {
            childrenOf[d->parentUdi()].append(i);
        }
    }
    struct Found {
        int index;
        int depth;
    };
    QVector<Found> found;
    QSet<int> seen;
    QVector<QPair<QString, int>> pending{{udi, 0}};
    for (int next = 0; next < pending.size(); ++next) {
        const QString parent = pending.at(next).first;
        const int depth = pending.at(next).second + 1;
        for (int child : childrenOf.value(parent)) {
            if (all.at(child) != udi && !seen.contains(child)) {
                seen.insert(child);
                found.append({child, depth});
                pending.append({all.at(child), depth});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
    });
    QList<Descendant> below;
    below.reserve(found.size());
    for (const Found &f : qAsConst(found)) {
        below.append({all.at(f.index), f.depth});
    }
    return below;
}

SimulatedMachine::SimulatedMachine()
    : d(SimulatedMachinePrivate::forThisThread())
{
}

SimulatedMachine::SimulatedMachine(const SimulatedMachine &other) = default;
SimulatedMachine &SimulatedMachine::operator=(const SimulatedMachine &other) = default;
SimulatedMachine::~SimulatedMachine() = default;

bool SimulatedMachine::isValid() const
{
    return !d->manager.isNull();
}

FakeManager *SimulatedMachine::manager() const
{
    return d->manager.data();
}

FakeDevice *SimulatedMachine::device(const QString &udi) const
{
    return d->manager ? d->manager->loadedDevice(udi) : nullptr;
}

bool SimulatedMachine::isPresent(const QString &udi) const
{
    return device(udi) != nullptr;
}

QStringList SimulatedMachine::descendants(const QString &udi) const
{
    QStringList udis;
    const QList<SimulatedMachinePrivate::Descendant> below = d->descendants(udi);
    for (const SimulatedMachinePrivate::Descendant &descendant : below) {
        udis << descendant.udi;
    }
    return udis;
}

Result SimulatedMachine::plug(const QString &udi, Extent extent)
{
    if (device(udi)) {
        return Result::failed(QStringLiteral("%1 is plugged in already").arg(udi));
    }
    if (d->manager) {
        d->manager->plug(udi);
    }
    if (!device(udi)) {
        return Result::failed(QStringLiteral("%1 was never unplugged").arg(udi));
    }
    if (extent == WithDescendants) {
        // The devices that went with it, parents first, devices of one depth in UDI order.
        QList<SimulatedMachinePrivate::Descendant> below = d->unpluggedWith.take(udi);
        std::stable_sort(below.begin(), below.end(),
                         [](const SimulatedMachinePrivate::Descendant &a, const SimulatedMachinePrivate::Descendant &b) {
                             return a.depth < b.depth;
                         });
        for (const SimulatedMachinePrivate::Descendant &descendant : qAsConst(below)) {
            if (d->manager) {
                d->manager->plug(descendant.udi);
            }
        }
    }
    return Result::done();
}

Result SimulatedMachine::unplug(const QString &udi, Extent extent)
{
    if (!device(udi)) {
        return notPresent(udi);
    }
    // A real removal announces the children first, deepest first, then the device. A listener
    // may unplug more while hearing of one removal: the manager ignores what is gone already.
    const QList<SimulatedMachinePrivate::Descendant> below =
        extent == WithDescendants ? d->descendants(udi) : QList<SimulatedMachinePrivate::Descendant>();
    for (const SimulatedMachinePrivate::Descendant &descendant : below) {
        if (d->manager) {
            d->manager->unplug(descendant.udi);
        }
    }
    if (d->manager) {
        d->manager->unplug(udi);
    }
    d->unpluggedWith.insert(udi, below);
    return Result::done();
}

Result SimulatedMachine::setProperty(const QString &udi, const QString &key, const QVariant &value)
{
    FakeDevice *fake = device(udi);
    if (!fake) {
        return notPresent(udi);
    }
    return fake->setProperty(key, value) ? Result::done() : Result::refused(brokenReason);
}

Result SimulatedMachine::removeProperty(const QString &udi, const QString &key)
{
    FakeDevice *fake = device(udi);
    if (!fake) {
        return notPresent(udi);
    }
    if (fake->removeProperty(key)) {
        return Result::done();
    }
    return Result::refused(fake->isBroken() ? brokenReason : QStringLiteral("it has no property %1").arg(key));
}

Result SimulatedMachine::lock(const QString &udi, const QString &reason)
{
    FakeDevice *fake = device(udi);
    if (!fake) {
        return notPresent(udi);
    }
    if (fake->lock(reason)) {
        return Result::done();
    }
    return Result::refused(fake->isBroken() ? brokenReason : QStringLiteral("it is locked already (%1)").arg(fake->lockReason()));
}

Result SimulatedMachine::unlock(const QString &udi)
{
    FakeDevice *fake = device(udi);
    if (!fake) {
        return notPresent(udi);
    }
    if (fake->unlock()) {
        return Result::done();
    }
    return Result::refused(fake->isBroken() ? brokenReason : QStringLiteral("it is not locked"));
}

Result SimulatedMachine::setBroken(const QString &udi, bool broken)
{
    FakeDevice *fake = device(udi);
    if (!fake) {
        return notPresent(udi);
    }
    fake->setBroken(broken);
    return Result::done();
}

Result SimulatedMachine::raiseCondition(const QString &udi, const QString &condition, const QString &reason)
{
    FakeDevice *fake = device(udi);
    if (!fake) {
        return notPresent(udi);
    }
    fake->raiseCondition(condition, reason);
    return Result::done();
}

namespace
{
Result withBattery(const SimulatedMachine &machine, const QString &udi, const std::function<void(FakeBattery *)> &change)
{
    if (!machine.isPresent(udi)) {
        return notPresent(udi);
    }
    FakeBattery *battery = batteryOf(udi);
    if (!battery) {
        return Result::failed(QStringLiteral("%1 has no battery").arg(udi));
    }
    change(battery);
    return Result::done();
}
}

Result SimulatedMachine::setChargeLevel(const QString &udi, int level)
{
    return withBattery(*this, udi, [level](FakeBattery *battery) { battery->setChargeLevel(level); });
}

Result SimulatedMachine::setChargeState(const QString &udi, Battery::ChargeState state)
{
    return withBattery(*this, udi, [state](FakeBattery *battery) { battery->setChargeState(state); });
}

namespace
{
Result mountOrUnmount(const SimulatedMachine &machine, const QString &udi, bool mount)
{
    Device device(udi);
    if (!device.isValid()) {
        return Result::failed(QStringLiteral("no device %1").arg(udi));
    }
    auto *access = device.as<StorageAccess>();
    if (!access) {
        return Result::failed(QStringLiteral("%1 has no storage access").arg(udi));
    }
    if (mount ? access->setup() : access->teardown()) {
        return Result::done();
    }
    const FakeDevice *fake = machine.device(udi);
    return Result::refused(fake && fake->isBroken() ? brokenReason
                                                    : (mount ? QStringLiteral("it is mounted already") : QStringLiteral("it is not mounted")));
}
}

Result SimulatedMachine::mount(const QString &udi)
{
    return mountOrUnmount(*this, udi, true);
}

Result SimulatedMachine::unmount(const QString &udi)
{
    return mountOrUnmount(*this, udi, false);
}

QObject *SimulatedMachine::backendObject(const DeviceInterface *iface)
{
    const DeviceInterfacePrivate *record = DeviceInterfacePrivate::get(iface);
    return record ? record->backend() : nullptr;
}
