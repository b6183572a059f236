#ifndef HARDEL_QML_DEVICESQUERY_P_H
#define HARDEL_QML_DEVICESQUERY_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the QML plug-in
// and its tests, and may change from version to version.
//

#include "matchgate_p.h"
#include "orderedudiset_p.h"

#include <Hardel/predicate.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>
#include <QtCore/QStringList>
#include <QtCore/QVector>

namespace Hardel
{
class Device;
class DeviceNotifier;
class SetHub;

/**
 * The UDIs matching one query text, shared by every Devices element with that text.
 *
 * A set follows the hot-plug notifier of the thread that made it: it re-checks the predicate
 * for each added device and drops removed ones. The sets of a thread hear the notifier through
 * one hub, in the order they were made, so that a device added while many sets listen gets one
 * handle (one record, one interface object per type) for all of them. It never re-checks a device it already holds.
 * Before its predicate, a set asks its MatchGate, whose readings of the device the sets share
 * until one of them changes: with a thousand sets, most turn a device away on a property value
 * read once for all.
 * The UDIs keep the order in which they entered the set: those listed when it was made, in
 * listing order, then each added one at the end.
 */
class DevicesQueryPrivate : public QObject
{
    Q_OBJECT

public:
    /// The live set for @p query, made (and listed) when no element holds one yet.
    static QSharedPointer<DevicesQueryPrivate> sharedSetFor(const QString &query);

    ~DevicesQueryPrivate() override;

    /**
     * Told of each change of the set around it, so that a model can announce its rows: the
     * "about to" calls come while the set still reads as before, the others once it has
     * changed; both before the set's own signal.
     */
    class RowObserver
    {
    public:
        virtual ~RowObserver() = default;
        virtual void rowAboutToBeInserted(int row) = 0;
        virtual void rowInserted(int row) = 0;
        virtual void rowAboutToBeRemoved(int row) = 0;
        virtual void rowRemoved(int row) = 0;
    };

    QString query() const { return m_query; }
    QStringList matchingUdis() const;
    int count() const { return m_matchingUdis.count(); }
    bool contains(const QString &udi) const { return m_matchingUdis.contains(udi); }
    /// The position of @p udi in matchingUdis(), or -1.
    int indexOf(const QString &udi) const { return m_matchingUdis.indexOf(udi); }
    /// The UDI at @p row of matchingUdis(); empty outside it.
    QString udiAt(int row) const { return m_matchingUdis.at(row); }

    /// False for a text that does not parse (the empty text is valid: it stands for every device).
    bool isValid() const { return m_query.isEmpty() || m_predicate.isValid(); }
    /// Why the text is not valid: the predicate parser's messages, one a line; empty when valid.
    QString errorString() const { return m_errorString; }

    void addObserver(RowObserver *observer);
    void removeObserver(RowObserver *observer);

    /// addDevice() with the handle of the added device already made.
    void addDevice(const QString &udi, const Device &device);
    /// addDevice() with what the sets checking the same device have read of it in @p readings;
    /// forgets them when the set changes (its observers and signals may change the device).
    void addDevice(const QString &udi, const Device &device, MatchGate::Readings &readings);

Q_SIGNALS:
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);

public Q_SLOTS:
    void addDevice(const QString &udi);
    void removeDevice(const QString &udi);

private:
    explicit DevicesQueryPrivate(const QString &query);
    Q_DISABLE_COPY(DevicesQueryPrivate)

    static Predicate parse(const QString &query, QString *errorString);
    void notifyObservers(void (RowObserver::*call)(int), int row);

    const QString m_query;
    QString m_errorString;
    const Predicate m_predicate;
    const MatchGate m_gate;
    QPointer<DeviceNotifier> m_notifier;
    QPointer<SetHub> m_hub;
    OrderedUdiSet m_matchingUdis;
    // The list as last handed out, so that readers between two changes share one copy.
    mutable QStringList m_listCache;
    mutable bool m_listCacheValid = false;
    QVector<RowObserver *> m_observers;
};
}

#endif
