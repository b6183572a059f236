/*
 * Presents a shared result set of device UDIs as the rows of a Qt list model. Setting a query
 * attaches the model to the set for that text as an observer. The set then calls the row functions
 * before and after it changes, and they pass this on as Qt's begin and end row calls. Cell values
 * are read from the device on request, not stored here. Connections to the rows' devices hang on
 * one helper object, so deleting it drops them together.
 */
#include "devicemodel.h"

#include "qmlinterface_p.h"

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/genericinterface.h>
#include <Hardel/storageaccess.h>

#include <QtCore/QMetaEnum>

namespace Hardel
{
namespace
{
// The interface type names a device offers, in the order of the enumeration.
QStringList interfaceNames(const Device &device)
{
    QStringList names;
    const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
    for (int i = 0; i < types.keyCount(); ++i) {
        const auto type = static_cast<DeviceInterface::Type>(types.value(i));
        if (type != DeviceInterface::Unknown && type != DeviceInterface::Last && device.isDeviceInterface(type))
            names.append(QString::fromLatin1(types.key(i)));
    }
    return names;
}
}

DeviceModel::DeviceModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

DeviceModel::~DeviceModel()
{
    // The set holds a plain pointer to this observer and may live on for other elements, so the
    // pointer is withdrawn first.
    if (m_set)
        m_set->removeObserver(this);
}

QString DeviceModel::query() const
{
    return m_query;
}

void DeviceModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Inside a QML declaration the query is applied once the whole element is set up.
    if (m_complete)
        attach();
    Q_EMIT queryChanged(m_query);
}

int DeviceModel::count() const
{
    return m_rows;
}

bool DeviceModel::isValid() const
{
    // Without a set the query is empty or not yet applied; both count as valid.
    return !m_set || m_set->isValid();
}

QString DeviceModel::errorString() const
{
    return m_set ? m_set->errorString() : QString();
}

int DeviceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant DeviceModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_set)
        return QVariant();
    const QString udi = m_set->udiAt(index.row());
    const Device device(udi);
    switch (role) {
    case UdiRole:
        return udi;
    case ParentUdiRole:
        return device.parentUdi();
    case ProductRole:
        return device.product();
    case VendorRole:
        return device.vendor();
    case Qt::DisplayRole:
    case DisplayNameRole:
        return device.displayName();
    case DescriptionRole:
        return device.description();
    case Qt::DecorationRole:
    case IconRole:
        return device.icon();
    case EmblemsRole:
        return device.emblems();
    case InterfacesRole:
        return interfaceNames(device);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> DeviceModel::roleNames() const
{
    return {
        {UdiRole, "udi"},
        {ParentUdiRole, "parentUdi"},
        {ProductRole, "product"},
        {VendorRole, "vendor"},
        {DisplayNameRole, "displayName"},
        {DescriptionRole, "description"},
        {IconRole, "icon"},
        {EmblemsRole, "emblems"},
        {InterfacesRole, "interfaces"},
    };
}

void DeviceModel::classBegin()
{
    // Holds back setQuery() until componentComplete(). A model created from C++ never passes here,
    // so its queries apply at once.
    m_complete = false;
}

void DeviceModel::componentComplete()
{
    m_complete = true;
    if (!m_query.isEmpty())
        attach();
}

QObject *DeviceModel::device(int row, const QString &type)
{
    if (!m_set || row < 0 || row >= m_rows)
        return nullptr;
    return interfaceForQml(m_set->udiAt(row), type);
}

void DeviceModel::attach()
{
    // The old values are taken before detach() clears them, so that only real differences are
    // announced. Going from 3 rows to a text that does not parse sends countChanged(0),
    // validChanged(false) and the new error.
    const bool wasValid = isValid();
    const QString oldError = errorString();
    const int oldRows = m_rows;

    beginResetModel();
    detach();
    if (!m_query.isEmpty()) {
        m_set = DevicesQueryPrivate::sharedSetFor(m_query);
        m_set->addObserver(this);
        m_rows = m_set->count();
        // Made anew for each attachment, and needed before watchIdentity(), which uses it as the
        // connections' context.
        m_watchers = new QObject(this);
        const QStringList udis = m_set->matchingUdis();
        for (const QString &udi : udis)
            watchIdentity(udi);
    }
    endResetModel();

    if (m_rows != oldRows)
        Q_EMIT countChanged(m_rows);
    if (isValid() != wasValid)
        Q_EMIT validChanged(isValid());
    if (errorString() != oldError)
        Q_EMIT errorStringChanged(errorString());
}

void DeviceModel::detach()
{
    if (m_set)
        m_set->removeObserver(this);
    m_set.reset();
    delete m_watchers;
    m_watchers = nullptr;
    m_rows = 0;
}

// What a row shows comes from the device's properties: the generic interface announces every
// change of them. A backend without one still announces mounting, which changes the emblems.
void DeviceModel::watchIdentity(const QString &udi)
{
    // The handler captures the UDI, not the row, because a removal shifts the rows after it.
    Device device(udi);
    auto changed = [this, udi]() { identityChanged(udi); };
    if (auto *generic = device.as<GenericInterface>())
        connect(generic, &GenericInterface::propertyChanged, m_watchers, changed);
    else if (auto *access = device.as<StorageAccess>())
        connect(access, &StorageAccess::accessibilityChanged, m_watchers, changed);
}

void DeviceModel::identityChanged(const QString &udi)
{
    // The set may already hold a device whose row is not announced yet: with 3 rows announced and
    // a fourth UDI appended, indexOf() gives 3 and the signal is dropped. A device that has left
    // gives -1.
    const int row = m_set ? m_set->indexOf(udi) : -1;
    if (row < 0 || row >= m_rows)
        return;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void DeviceModel::rowAboutToBeInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
}

void DeviceModel::rowInserted(int row)
{
    // The count must be right before endInsertRows(), since views read rowCount() in response.
    ++m_rows;
    watchIdentity(m_set->udiAt(row));
    endInsertRows();
    Q_EMIT countChanged(m_rows);
}

void DeviceModel::rowAboutToBeRemoved(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
}

void DeviceModel::rowRemoved(int)
{
    // The row needs no second mention: beginRemoveRows() has recorded it.
    --m_rows;
    endRemoveRows();
    Q_EMIT countChanged(m_rows);
}
}
