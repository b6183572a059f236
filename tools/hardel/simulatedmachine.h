#ifndef HARDEL_TOOLS_SIMULATEDMACHINE_H
#define HARDEL_TOOLS_SIMULATEDMACHINE_H

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
class FakeDevice;
class FakeManager;
}
}

namespace Tools
{
/**
 * The run-time controls of the simulated backend, as the shell drives them: hot-plug through the
 * manager, property changes, lock and broken flags and conditions through the manager's own
 * device objects, and the battery's charge through the battery object the frontend listens to.
 *
 * Every control goes through the calling thread's registry, so the frontend objects of that
 * thread see each change as it is made.
 */
class SimulatedMachine
{
public:
    /// Finds the simulated manager of the calling thread's registry; isValid() says whether it did.
    SimulatedMachine();

    bool isValid() const;

    /// The manager's own device object for @p udi, or null when the device is not present.
    Backends::Fake::FakeDevice *device(const QString &udi) const;

    struct Descendant {
        QString udi;
        int depth; ///< 1 for a child
    };
    /// Every present device below @p udi, deepest first, devices of one depth in UDI order.
    QList<Descendant> descendants(const QString &udi) const;

    /// Plugs @p udi back in; false when it was not unplugged.
    bool plug(const QString &udi);
    /// Unplugs @p udi; false when it is not present.
    bool unplug(const QString &udi);

    /**
     * Invokes the battery slot @p slot ("setChargeLevel" or "setChargeState") with @p value.
     *
     * A battery announces a change only through its own capability object, and a frontend
     * Battery forwards the signals of the one object it wraps. The slot is therefore invoked on
     * that object, which the frontend makes on first use; the frontend listeners of this thread
     * then see the signal, and every listener sees the device's property change.
     * Returns false with @p error set when the device has no battery.
     */
    bool invokeBatterySlot(const QString &udi, const char *slot, int value, QString *error);

private:
    QPointer<Backends::Fake::FakeManager> m_manager;
};
}
}

#endif
