#ifndef HARDEL_TOOLS_SIGNALPRINTER_H
#define HARDEL_TOOLS_SIGNALPRINTER_H

#include <QtCore/QHash>
#include <QtCore/QVector>
#include <QtCore/QMetaMethod>
#include <QtCore/QObject>

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * Prints every signal of the objects it watches as the signal is emitted, one line each:
 *
 *     signal StorageAccess.accessibilityChanged(accessible=true, udi="/org/...")
 *
 * Signals without a "udi" argument name their device after the arguments (" on /org/..."),
 * so that every line says which device spoke. Arguments are shown the way the rest of the
 * tool shows values, enumerations by their keys.
 */
class SignalPrinter : public QObject
{
public:
    explicit SignalPrinter(QTextStream &out, QObject *parent = nullptr);

    /**
     * Prints the signals that @p object's class adds to those of @p base, under @p label;
     * @p udi is the device they belong to. Connections end when @p object is destroyed, and
     * what was kept for them is given back then: memory follows the watched objects alive.
     */
    void watch(QObject *object, const QMetaObject &base, const QString &label, const QString &udi);

    /// The signals watched now, on objects still alive.
    int watchedSignals() const { return m_watched.size() - m_free.size(); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;

private:
    struct Watched {
        QMetaMethod signal;
        QString label;
        QString udi;
    };
    QTextStream &m_out;
    QVector<Watched> m_watched;                 // indexed by the pseudo-slot number of each connection
    QVector<int> m_free;                        // pseudo-slots of destroyed objects, to be given out again
    QHash<const QObject *, QVector<int>> m_slots; // the pseudo-slots of each watched object

    int takeSlot();
    void release(QObject *object);

    void print(const Watched &watched, void **arguments);
};
}
}

#endif
