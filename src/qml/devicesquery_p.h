#ifndef HARDEL_QML_DEVICESQUERY_P_H
#define HARDEL_QML_DEVICESQUERY_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the QML plug-in
// and its tests, and may change from version to version.
//

#include <Hardel/predicate.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>
#include <QtCore/QStringList>

namespace Hardel
{
class DeviceNotifier;

/**
 * The UDIs matching one query text, shared by every Devices element with that text.
 *
 * A set follows the hot-plug notifier of the thread that made it: it re-checks the predicate
 * for each added device and drops removed ones. It never re-checks a device it already holds.
 */
class DevicesQueryPrivate : public QObject
{
    Q_OBJECT

public:
    /// The live set for @p query, made (and listed) when no element holds one yet.
    static QSharedPointer<DevicesQueryPrivate> sharedSetFor(const QString &query);

    ~DevicesQueryPrivate() override;

    QString query() const { return m_query; }
    QStringList matchingUdis() const { return m_matchingUdis; }
    int count() const { return m_matchingUdis.count(); }

Q_SIGNALS:
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);

public Q_SLOTS:
    void addDevice(const QString &udi);
    void removeDevice(const QString &udi);

private:
    explicit DevicesQueryPrivate(const QString &query);
    Q_DISABLE_COPY(DevicesQueryPrivate)

    const QString m_query;
    const Predicate m_predicate;
    QPointer<DeviceNotifier> m_notifier;
    QStringList m_matchingUdis;
};
}

#endif
