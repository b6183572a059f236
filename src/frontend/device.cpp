#include <Hardel/device.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/deviceinterface_p.h>
#include <Hardel/private/devicemanager_p.h>

#include <Hardel/Ifaces/device.h>

#include <Hardel/genericinterface.h>
#include <Hardel/Ifaces/genericinterface.h>
#include <Hardel/battery.h>
#include <Hardel/camera.h>
#include <Hardel/networkshare.h>
#include <Hardel/portablemediaplayer.h>
#include <Hardel/processor.h>
#include <Hardel/Ifaces/battery.h>
#include <Hardel/Ifaces/camera.h>
#include <Hardel/Ifaces/networkshare.h>
#include <Hardel/Ifaces/portablemediaplayer.h>
#include <Hardel/Ifaces/processor.h>

#include <Hardel/block.h>
#include <Hardel/opticaldisc.h>
#include <Hardel/opticaldrive.h>
#include <Hardel/storageaccess.h>
#include <Hardel/storagedrive.h>
#include <Hardel/storagevolume.h>
#include <Hardel/Ifaces/block.h>
#include <Hardel/Ifaces/shareddevices.h>
#include <Hardel/Ifaces/opticaldisc.h>
#include <Hardel/Ifaces/opticaldrive.h>
#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/Ifaces/storagedrive.h>
#include <Hardel/Ifaces/storagevolume.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

using namespace Hardel;

namespace
{
// Whether the capability object answers the identifier of the backend contract Iface.
template<class Iface>
bool implements(QObject *backendObject)
{
    return backendObject->qt_metacast(qobject_interface_iid<Iface *>()) != nullptr;
}

Ifaces::Device *backendDevice(const DevicePrivate *record)
{
    return record->backendDevice();
}

// The backend device's answer, or @p fallback without one.
template<class R, class Ret, class... Params, class... Args>
R callDevice(const DevicePrivate *record, R fallback, Ret (Ifaces::Device::*op)(Params...) const, Args &&...args)
{
    if (const Ifaces::Device *device = record->answeringDevice()) {
        return R((device->*op)(std::forward<Args>(args)...));
    }
    return fallback;
}
}

// ---------------------------------------------------------------------------------------------
// DevicePrivate

DevicePrivate::DevicePrivate(const QString &udi)
    : QObject(nullptr)
    , m_udi(udi)
{
}

DevicePrivate::~DevicePrivate()
{
    // Normally the cache is empty here (it holds a reference); teardown paths empty it first.
    if (QObject *object = m_backendObject.data()) {
        disconnect(m_backendDestroyed);
        delete object;
    }
    const auto ifaces = m_ifaces;
    m_ifaces.clear();
    for (const QPointer<DeviceInterface> &iface : ifaces) {
        delete iface.data();
    }
    // Told directly rather than through the destroyed() signal: a connection per record costs
    // more than the rest of making one, and here the UDI can still be read.
    if (m_registry) {
        m_registry->forgetRecord(this);
    }
}

const QString &DevicePrivate::udi() const
{
    return m_udi;
}

QObject *DevicePrivate::attachedBackend() const
{
    if (m_backendOnDemand) {
        auto *self = const_cast<DevicePrivate *>(this);
        self->m_backendOnDemand = false;
        if (m_registry) {
            self->attachBackend(m_registry->backendDeviceFor(m_udi));
        }
    }
    return m_backendObject.data();
}

Ifaces::Device *DevicePrivate::backendDevice() const
{
    return attachedBackend() ? m_backendDevice : nullptr;
}

const Ifaces::Device *DevicePrivate::findAnsweringDevice() const
{
    if (m_backendOnDemand && m_registry) {
        // The manager is found once; its device is asked for again only when it has changed.
        if (!m_sharerKnown) {
            m_sharer = m_registry->sharerOf(m_udi);
            m_sharerKnown = true;
        }
        if (m_sharer) {
            const quint64 version = m_sharer->sharedDevicesVersion();
            if (!m_shared || version != m_sharedVersion) {
                m_shared = m_sharer->sharedDevice(m_udi);
                m_sharedVersion = version;
            }
            return m_shared;
        }
    }
    return backendDevice();
}

void DevicePrivate::makeBackendOnDemand()
{
    if (!m_backendObject) {
        m_backendOnDemand = true;
    }
}

void DevicePrivate::attachBackend(QObject *object)
{
    m_backendOnDemand = false;
    // Attaching the object already held is no change; deleting it first would leave it dangling.
    if (object && object == m_backendObject.data()) {
        return;
    }

    if (QObject *old = m_backendObject.data()) {
        disconnect(m_backendDestroyed);
        delete old;
    }

    m_backendObject = object;
    m_backendDevice = qobject_cast<Ifaces::Device *>(object);
    m_backendDestroyed = QMetaObject::Connection();
    // The connection to the object's destroyed() signal is made with the first cached interface
    // (see watchBackend()): until then the slot would only null a pointer that the guard nulls.

    if (!m_ifaces.isEmpty()) {
        // Take the entries out first: deleting an interface may run code that looks at the cache.
        const QMap<DeviceInterface::Type, QPointer<DeviceInterface>> ifaces = m_ifaces;
        m_ifaces.clear();
        for (const QPointer<DeviceInterface> &iface : ifaces) {
            delete iface.data();
        }
        // The cache's reference. A handle made meanwhile may revive the record, so the deletion
        // goes through the event loop and is checked again there (see event()).
        if (!ref.deref()) {
            deleteLater();
        }
    }
}

DeviceInterface *DevicePrivate::cachedInterface(const DeviceInterface::Type &type) const
{
    const auto it = m_ifaces.constFind(type);
    return it == m_ifaces.constEnd() ? nullptr : it.value().data();
}

void DevicePrivate::cacheInterface(const DeviceInterface::Type &type, DeviceInterface *interface)
{
    if (m_ifaces.isEmpty()) {
        ref.ref();
        watchBackend();
    }
    m_ifaces.insert(type, interface);
}

void DevicePrivate::watchBackend()
{
    QObject *object = m_backendObject.data();
    if (!object || m_backendDestroyed) {
        return;
    }
    // By method index: connecting a member function pointer allocates a slot object.
    static const int destroyed = QObject::staticMetaObject.indexOfSignal("destroyed(QObject*)");
    static const int slot = staticMetaObject.indexOfSlot("_k_destroyed(QObject*)");
    m_backendDestroyed = QMetaObject::connect(object, destroyed, this, slot, Qt::AutoConnection);
}

void DevicePrivate::setRegistry(DeviceManagerPrivate *registry)
{
    m_registry = registry;
    m_sharerKnown = false;
    m_sharer = nullptr;
    m_shared = nullptr;
}

void DevicePrivate::_k_destroyed(QObject *object)
{
    Q_UNUSED(object)
    attachBackend(nullptr);
}

bool DevicePrivate::event(QEvent *event)
{
    // A deletion scheduled when the cache let go of the record is void once a handle holds the
    // record again; that handle deletes it when it lets go.
    if (event->type() == QEvent::DeferredDelete && ref.loadRelaxed() > 0) {
        return true;
    }
    return QObject::event(event);
}

// ---------------------------------------------------------------------------------------------
// Device

Device::Device(const QString &udi)
    : d(DeviceManagerPrivate::instance()->recordForUdi(udi))
{
}

Device::Device(DevicePrivate *record)
    : d(record)
{
}

Device::Device(const Device &device) = default;

Device::~Device() = default;

Device &Device::operator=(const Device &device)
{
    if (d != device.d) {
        d = device.d;
    }
    return *this;
}

bool Device::isValid() const
{
    return d && d->answeringDevice();
}

QString Device::udi() const
{
    return d ? d->udi() : QString();
}

QString Device::parentUdi() const
{
    return callDevice(d.data(), QString(), &Ifaces::Device::parentUdi);
}

Device Device::parent() const
{
    const QString udi = parentUdi();
    return udi.isEmpty() ? Device() : Device(udi);
}

QString Device::vendor() const
{
    return callDevice(d.data(), QString(), &Ifaces::Device::vendor);
}

QString Device::product() const
{
    return callDevice(d.data(), QString(), &Ifaces::Device::product);
}

QString Device::icon() const
{
    return callDevice(d.data(), QString(), &Ifaces::Device::icon);
}

QStringList Device::emblems() const
{
    return callDevice(d.data(), QStringList(), &Ifaces::Device::emblems);
}

QString Device::displayName() const
{
    return callDevice(d.data(), QString(), &Ifaces::Device::displayName);
}

QString Device::description() const
{
    return callDevice(d.data(), QString(), &Ifaces::Device::description);
}

bool Device::isDeviceInterface(const DeviceInterface::Type &type) const
{
    return callDevice(d.data(), false, &Ifaces::Device::offersInterface, type);
}

DeviceInterface *Device::asDeviceInterface(const DeviceInterface::Type &type)
{
    const Device *self = this;
    return const_cast<DeviceInterface *>(self->asDeviceInterface(type));
}

const DeviceInterface *Device::asDeviceInterface(const DeviceInterface::Type &type) const
{
    Ifaces::Device *device = backendDevice(d.data());
    if (!device) {
        return nullptr;
    }

    if (DeviceInterface *cached = d->cachedInterface(type)) {
        return cached;
    }

    QObject *backendObject = device->makeInterfaceObject(type);
    if (!backendObject) {
        return nullptr;
    }

    DeviceInterface *iface = createFrontendInterface(type, backendObject);
    if (!iface) {
        // Nobody else will ever hold the object, so it must not outlive this call.
        delete backendObject;
        return nullptr;
    }

    d->cacheInterface(type, iface);
    iface->d_ptr->setDeviceRecord(d.data());
    return iface;
}

DeviceInterface *Device::createFrontendInterface(DeviceInterface::Type type, QObject *backendObject)
{
    // One row per capability type: the object must answer the row's contract identifier.
    switch (type) {
    case DeviceInterface::GenericInterface:
        return implements<Ifaces::GenericInterface>(backendObject) ? new GenericInterface(backendObject) : nullptr;
    case DeviceInterface::Processor:
        return implements<Ifaces::Processor>(backendObject) ? new Processor(backendObject) : nullptr;
    case DeviceInterface::Camera:
        return implements<Ifaces::Camera>(backendObject) ? new Camera(backendObject) : nullptr;
    case DeviceInterface::PortableMediaPlayer:
        return implements<Ifaces::PortableMediaPlayer>(backendObject) ? new PortableMediaPlayer(backendObject) : nullptr;
    case DeviceInterface::Battery:
        return implements<Ifaces::Battery>(backendObject) ? new Battery(backendObject) : nullptr;
    case DeviceInterface::NetworkShare:
        return implements<Ifaces::NetworkShare>(backendObject) ? new NetworkShare(backendObject) : nullptr;
    case DeviceInterface::Block:
        return implements<Ifaces::Block>(backendObject) ? new Block(backendObject) : nullptr;
    case DeviceInterface::StorageAccess:
        return implements<Ifaces::StorageAccess>(backendObject) ? new StorageAccess(backendObject) : nullptr;
    case DeviceInterface::StorageDrive:
        return implements<Ifaces::StorageDrive>(backendObject) ? new StorageDrive(backendObject) : nullptr;
    case DeviceInterface::OpticalDrive:
        return implements<Ifaces::OpticalDrive>(backendObject) ? new OpticalDrive(backendObject) : nullptr;
    case DeviceInterface::StorageVolume:
        return implements<Ifaces::StorageVolume>(backendObject) ? new StorageVolume(backendObject) : nullptr;
    case DeviceInterface::OpticalDisc:
        return implements<Ifaces::OpticalDisc>(backendObject) ? new OpticalDisc(backendObject) : nullptr;
    // Further rows, one line each, in the form of the one above.
    default:
        break;
    }
    return nullptr;
}
