#ifndef HARDEL_TOOLS_SIGNALWATCHER_H
#define HARDEL_TOOLS_SIGNALWATCHER_H

#include <Hardel/device.h>

#include <QtCore/QHash>
#include <QtCore/QMetaMethod>
#include <QtCore/QObject>
#include <QtCore/QVector>

#include <functional>

namespace Hardel
{
namespace Tools
{
/**
 * Hears every signal that a watched object's class adds to a base class, whatever its
 * signature, and hands it with its arguments to one handler. Each connection gets a pseudo-slot
 * of its own past QObject's methods (the way a signal spy listens), so the handler learns which
 * signal of which object fired. Connections end when their object is destroyed, and their
 * pseudo-slots are given out again: memory follows the watched objects alive, however many come
 * and go.
 */
class SignalWatcher : public QObject
{
public:
    struct Watched {
        QMetaMethod signal;
        QString label; ///< what the caller calls the object (an interface name)
        QString udi;   ///< the device the object belongs to
    };
    /// Called for each emission; @p arguments as Qt passes them to a slot (index 0 is the result).
    using Handler = std::function<void(const Watched &watched, void **arguments)>;

    explicit SignalWatcher(Handler handler, QObject *parent = nullptr);

    /// Watches the signals that @p object's class adds to those of @p base.
    void watch(QObject *object, const QMetaObject &base, const QString &label, const QString &udi);

    /**
     * Watches every typed interface that @p device offers, in the order the tool lists them,
     * each under its interface name; interfaces watched already are left as they are.
     */
    void watchInterfaces(Device &device);

    /// The signals watched now, on objects still alive.
    int watchedSignals() const { return m_watched.size() - m_free.size(); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;

private:
    Handler m_handler;
    QVector<Watched> m_watched;                   // indexed by the pseudo-slot number of each connection
    QVector<int> m_free;                          // pseudo-slots of destroyed objects, to be given out again
    QHash<const QObject *, QVector<int>> m_slots; // the pseudo-slots of each watched object

    int takeSlot();
    void release(QObject *object);
};
}
}

#endif
