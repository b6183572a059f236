#ifndef HARDEL_QML_DEVICES_H
#define HARDEL_QML_DEVICES_H

#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QStringList>

namespace Hardel
{
class DevicesQueryPrivate;

/**
 * The QML element Devices: the UDIs of the devices matching a predicate text, kept up to date
 * on hot-plug.
 *
 * @code
 * Devices { id: batteries; query: "IS Battery" }
 * Text { text: batteries.count + " batteries" }
 * @endcode
 *
 * Elements with the same query text share one result set. An element attaches to its set when
 * the query is set to a new text or when count, empty or devices is first read; until then it
 * follows no hot-plug. Attaching announces the set's count, emptiness and list, except that a
 * read does not announce the property it returns. A binding that reads count, empty or devices
 * and then a query still waiting for its own binding makes the engine apply that query inside
 * the first binding, which then sees its inputs change: read the query first in such a binding.
 * The set checks the predicate only when a device is added: a device that stops matching after
 * a property change stays listed until it is removed. An empty query lists every device present
 * when its set was made and then no longer changes.
 *
 * Since version 1.1, @c valid tells a query text that does not parse (no devices, ever) from
 * one that matches nothing yet. It changes only with the query, and is announced by
 * queryChanged; reading it attaches the element like reading count.
 */
class Devices : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)
    Q_PROPERTY(QStringList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY queryChanged REVISION 1)

public:
    explicit Devices(QObject *parent = nullptr);
    ~Devices() override;

    QString query() const;
    void setQuery(const QString &query);
    int count() const;
    bool isEmpty() const;
    QStringList devices() const;
    /// False when the query is text that does not parse; the empty query is valid.
    bool isValid() const;

Q_SIGNALS:
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);
    void countChanged(int count);
    void devicesChanged(const QStringList &devices);
    void queryChanged(const QString &query);
    void emptyChanged(bool empty);

public Q_SLOTS:
    /**
     * The typed interface named @p type ("Battery", "StorageAccess", ...) of the device @p udi,
     * or null when the device is absent, the name is unknown or the device lacks the interface.
     * The device keeps the object; QML never deletes it.
     */
    QObject *device(const QString &udi, const QString &type);

private Q_SLOTS:
    void addDevice(const QString &udi);
    void removeDevice(const QString &udi);
    void initialize();
    void reset();

private:
    enum class Reading { None, Count, Empty, List };
    void attach(Reading reading);
    void announceList();

    QString m_query;
    QSharedPointer<DevicesQueryPrivate> m_set;
    // True while reset() announces the detached state: a binding that reads count, empty or
    // devices in reaction then sees that state instead of attaching inside its own evaluation.
    bool m_resetting = false;
};
}

#endif
