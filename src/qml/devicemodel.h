#ifndef HARDEL_QML_DEVICEMODEL_H
#define HARDEL_QML_DEVICEMODEL_H

#include "devicesquery_p.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSharedPointer>
#include <QtQml/QQmlParserStatus>

namespace Hardel
{
/**
 * The QML element DeviceModel (org.brunto.hardel 1.1): the devices matching a predicate text as
 * a list model, one row a device, kept up to date on hot-plug.
 *
 * @code
 * ListView {
 *     model: DeviceModel { query: "IS StorageAccess" }
 *     delegate: Text { text: model.displayName + (model.emblems.length ? " (" + model.emblems + ")" : "") }
 * }
 * @endcode
 *
 * Rows come in the order the devices entered the result set: those present when the query was
 * set, in listing order (on the simulated machine the order of their UDIs), then each device
 * plugged later at the end. A device that is unplugged and plugged back comes back last.
 *
 * A plugged device is one inserted row, an unplugged one one removed row, each announced with
 * the model's row signals and then countChanged; a new query resets the model. When what a
 * row shows changes (a mounted volume gains the "emblem-mounted" emblem) its row sends
 * dataChanged. Like the Devices element, the model checks the predicate only when a device is
 * added: a device that stops matching after a property change keeps its row until it is
 * removed. An empty query, or one that does not parse, gives no rows; @c valid and
 * @c errorString tell the two apart.
 */
class DeviceModel : public QAbstractListModel, public QQmlParserStatus, private DevicesQueryPrivate::RowObserver
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)

public:
    enum Roles {
        UdiRole = Qt::UserRole + 1,
        ParentUdiRole,
        ProductRole,
        VendorRole,
        DisplayNameRole,
        DescriptionRole,
        IconRole,
        EmblemsRole,
        InterfacesRole,
    };
    Q_ENUM(Roles)

    explicit DeviceModel(QObject *parent = nullptr);
    ~DeviceModel() override;

    QString query() const;
    void setQuery(const QString &query);
    int count() const;
    /// True unless the query is text that does not parse; the empty query is valid.
    bool isValid() const;
    /// The predicate parser's messages about the query, one a line; empty when it is valid.
    QString errorString() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// The roles above; Qt::DisplayRole gives the displayName and Qt::DecorationRole the icon name.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override;
    void componentComplete() override;

    /**
     * The typed interface named @p type ("StorageAccess", "OpticalDrive", ...) of the device in
     * @p row, or null when there is no such row, the name is unknown or the device lacks the
     * interface. The device keeps the object; QML never deletes it.
     */
    Q_INVOKABLE QObject *device(int row, const QString &type);

Q_SIGNALS:
    void queryChanged(const QString &query);
    void countChanged(int count);
    void validChanged(bool valid);
    void errorStringChanged(const QString &errorString);

private:
    void attach();
    void detach();
    void watchIdentity(const QString &udi);
    void identityChanged(const QString &udi);

    void rowAboutToBeInserted(int row) override;
    void rowInserted(int row) override;
    void rowAboutToBeRemoved(int row) override;
    void rowRemoved(int row) override;

    QString m_query;
    QSharedPointer<DevicesQueryPrivate> m_set;
    // The rows as announced: between a set's change and the model's end signal they differ.
    int m_rows = 0;
    bool m_complete = true;
    // Parent of the connections that follow the rows' identities; dropped with the set.
    QObject *m_watchers = nullptr;
};
}

#endif
