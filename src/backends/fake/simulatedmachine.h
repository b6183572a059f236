#ifndef HARDEL_SIMULATEDMACHINE_H
#define HARDEL_SIMULATEDMACHINE_H

#include <Hardel/battery.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QExplicitlySharedDataPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
class DeviceInterface;
class SimulatedMachinePrivate;

namespace Backends
{
namespace Fake
{
class FakeDevice;
class FakeManager;
}
}

/**
 * \brief The simulated machine of the calling thread, driven the way hardware would drive it.
 * \headerfile simulatedmachine.h <Hardel/SimulatedMachine>
 *
 * When `HARDEL_FAKEHW` names a machine description file as a thread first uses the library
 * (see MachineFileScope), that thread's devices come from the file. A SimulatedMachine plays
 * the hardware for the devices of its thread: it plugs and unplugs them, changes their
 * properties, locks and breaks them, raises conditions, charges and drains batteries, and
 * mounts and unmounts volumes. Every change reaches the frontend objects of that thread
 * (Device, DeviceNotifier, the typed interfaces and their signals) before the call returns, so
 * a test waits for nothing.
 *
 * \code
 * Hardel::MachineFileScope scope(QFINDTESTDATA("machine.xml"));
 * Hardel::SimulatedMachine machine;
 * QVERIFY(machine.isValid());
 * QSignalSpy removed(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceRemoved);
 * QVERIFY(machine.unplug(stick, Hardel::SimulatedMachine::WithDescendants));
 * QVERIFY(machine.setChargeLevel(battery, 12000));
 * QCOMPARE(machine.mount(volume).reason(), QStringLiteral("it is mounted already"));
 * \endcode
 *
 * Each control answers with a Result: done, refused by the machine (mounting what is mounted,
 * changing a broken device; the state is as it was) or failed (no such device, or a device
 * without the capability the control needs). `hardel shell` prints the same refusals as
 * "refused: ...".
 *
 * A SimulatedMachine is a cheap handle: every handle made in one thread drives the same
 * machine, and remembers with it what an unplug of a device with its descendants took out. Use
 * a handle only in the thread that made it; each thread has its own copy of the machine.
 */
class HARDEL_EXPORT SimulatedMachine
{
public:
    /// What a control did.
    class HARDEL_EXPORT Result
    {
    public:
        /// Done, refused or failed.
        enum Outcome {
            Done,    ///< the machine made the change
            Refused, ///< the machine refused it; reason() says why
            Failed   ///< no such device, or it lacks the capability; reason() says which
        };

        /// What the control did.
        Outcome outcome() const { return m_outcome; }
        /// Empty when done; otherwise a sentence such as "it is mounted already".
        QString reason() const { return m_reason; }
        /// The machine made the change.
        bool isDone() const { return m_outcome == Done; }
        /// The machine refused; nothing changed.
        bool isRefused() const { return m_outcome == Refused; }
        /// No such device, or it lacks the capability.
        bool isFailed() const { return m_outcome == Failed; }
        /// True when done, so that `QVERIFY(machine.unplug(udi))` reads naturally.
        explicit operator bool() const { return isDone(); }

        /// A control that was carried out.
        static Result done() { return Result(Done, QString()); }
        /// A control the machine refused for @p reason.
        static Result refused(const QString &reason) { return Result(Refused, reason); }
        /// A control that could not be made, for @p reason.
        static Result failed(const QString &reason) { return Result(Failed, reason); }

    private:
        Result(Outcome outcome, const QString &reason)
            : m_outcome(outcome)
            , m_reason(reason)
        {
        }
        Outcome m_outcome;
        QString m_reason;
    };

    /// How much of the device tree a plug or unplug moves.
    enum Extent {
        DeviceOnly,     ///< the named device alone
        WithDescendants ///< unplug: its descendants first, deepest first; plug: what went with it, parents first
    };

    /// The calling thread's machine; makes the thread's registry when it has none yet.
    SimulatedMachine();
    /// Another handle on the same machine.
    SimulatedMachine(const SimulatedMachine &other);
    /// Makes this a handle on the machine of @p other.
    SimulatedMachine &operator=(const SimulatedMachine &other);
    /// Releases the handle; the machine stays with its thread.
    ~SimulatedMachine();

    /// True when the thread's devices come from a machine description file.
    bool isValid() const;

    /// The simulated backend's manager, for what the controls below do not cover; null when invalid.
    Backends::Fake::FakeManager *manager() const;
    /// The simulated device object of a present device, or null. The machine keeps it.
    Backends::Fake::FakeDevice *device(const QString &udi) const;
    /// Whether @p udi is present (not unknown, not unplugged).
    bool isPresent(const QString &udi) const;

    /**
     * Every present device below @p udi, deepest first, devices of one depth in UDI order: the
     * order in which hardware announces the removal of a subtree.
     */
    QStringList descendants(const QString &udi) const;

    /**
     * Plugs an unplugged device back in, with the properties it had when it went; with
     * WithDescendants also the devices that went with it, parents first. Fails for a present
     * device and for one that was never unplugged.
     */
    Result plug(const QString &udi, Extent extent = DeviceOnly);
    /// Unplugs a present device; with WithDescendants, its descendants first, deepest first.
    Result unplug(const QString &udi, Extent extent = DeviceOnly);

    /// Sets a property; announced by GenericInterface::propertyChanged. Refused on a broken device.
    Result setProperty(const QString &udi, const QString &key, const QVariant &value);
    /// Removes a property. Refused on a broken device and for a key it does not have.
    Result removeProperty(const QString &udi, const QString &key);
    /// Takes the device's lock. Refused on a broken or locked device.
    Result lock(const QString &udi, const QString &reason);
    /// Releases the device's lock. Refused on a broken or unlocked device.
    Result unlock(const QString &udi);
    /// Marks the device broken (it then refuses every change, mounting included) or mends it.
    Result setBroken(const QString &udi, bool broken);
    /// Raises a named condition; announced by GenericInterface::conditionRaised.
    Result raiseCondition(const QString &udi, const QString &condition, const QString &reason);

    /**
     * Stores @p level as the battery's "currentLevel"; announced by a property change and by
     * Battery::chargePercentChanged. A broken battery keeps its level but still announces.
     */
    Result setChargeLevel(const QString &udi, int level);
    /// Stores the battery's charge state; announced by a property change and Battery::chargeStateChanged.
    Result setChargeState(const QString &udi, Battery::ChargeState state);

    /// Mounts through StorageAccess::setup(). Refused on a broken or mounted volume.
    Result mount(const QString &udi);
    /// Unmounts through StorageAccess::teardown(). Refused on a broken or unmounted volume.
    Result unmount(const QString &udi);

    /**
     * The backend capability object behind a typed interface (a simulated battery behind a
     * Battery, ...), or null once it is gone.
     */
    static QObject *backendObject(const DeviceInterface *iface);
    /// The backend object behind @p iface cast to @p T, or null.
    template<class T>
    static T *backendObject(const DeviceInterface *iface)
    {
        return qobject_cast<T *>(backendObject(iface));
    }

private:
    QExplicitlySharedDataPointer<SimulatedMachinePrivate> d;
};
}

#endif
