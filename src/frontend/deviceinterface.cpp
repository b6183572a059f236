#include <Hardel/deviceinterface.h>
#include <Hardel/private/deviceinterface_p.h>

#include <QtCore/QMetaEnum>
#include <QtCore/QHash>
#include <QtCore/QMetaMethod>
#include <QtCore/QPair>
#include <QtCore/QVector>

using namespace Hardel;

// ---------------------------------------------------------------------------------------------
// DeviceInterfacePrivate

DeviceInterfacePrivate::DeviceInterfacePrivate() = default;

DeviceInterfacePrivate *DeviceInterfacePrivate::get(DeviceInterface *iface)
{
    return iface ? iface->d_func() : nullptr;
}

const DeviceInterfacePrivate *DeviceInterfacePrivate::get(const DeviceInterface *iface)
{
    return iface ? iface->d_func() : nullptr;
}

DeviceInterfacePrivate::~DeviceInterfacePrivate() = default;

QObject *DeviceInterfacePrivate::backend() const
{
    return m_backendObject.data();
}

void DeviceInterfacePrivate::setBackend(QObject *object)
{
    m_backendObject = object;
}

DevicePrivate *DeviceInterfacePrivate::deviceRecord() const
{
    return m_devicePrivate;
}

void DeviceInterfacePrivate::setDeviceRecord(DevicePrivate *record)
{
    m_devicePrivate = record;
}

namespace
{
// The signal pairs one backend class and one frontend class have in common. Each frontend class
// forwards one list of signatures, so the pair of classes names the list; resolving it is most
// of the cost of making an interface (normalising and searching every signature), so it is done
// once per pair and thread.
struct ForwardedSignals {
    int signatureCount = -1;
    QVector<QPair<QMetaMethod, QMetaMethod>> pairs;
};

const ForwardedSignals &forwardedSignals(const QMetaObject *from, const QMetaObject *to,
                                         std::initializer_list<const char *> signatures)
{
    thread_local QHash<QPair<const QMetaObject *, const QMetaObject *>, ForwardedSignals> cache;
    ForwardedSignals &entry = cache[qMakePair(from, to)];
    if (entry.signatureCount != int(signatures.size())) {
        entry.signatureCount = int(signatures.size());
        entry.pairs.clear();
        for (const char *signature : signatures) {
            const QByteArray normalized = QMetaObject::normalizedSignature(signature);
            const int source = from->indexOfSignal(normalized.constData());
            const int target = to->indexOfSignal(normalized.constData());
            if (source >= 0 && target >= 0) {
                entry.pairs.append(qMakePair(from->method(source), to->method(target)));
            }
        }
    }
    return entry;
}
}

void DeviceInterfacePrivate::forwardSignals(QObject *frontend, std::initializer_list<const char *> signatures) const
{
    QObject *backendObject = backend();
    if (!backendObject || !frontend) {
        return;
    }
    const ForwardedSignals &forwarded = forwardedSignals(backendObject->metaObject(), frontend->metaObject(), signatures);
    for (const auto &pair : forwarded.pairs) {
        QObject::connect(backendObject, pair.first, frontend, pair.second);
    }
}

// ---------------------------------------------------------------------------------------------
// DeviceInterface

DeviceInterface::DeviceInterface(DeviceInterfacePrivate &dd, QObject *backendObject)
    : QObject(nullptr)
    , d_ptr(&dd)
{
    d_ptr->setBackend(backendObject);
}

DeviceInterface::~DeviceInterface()
{
    // The capability object may already be gone (its backend parent deleted it); the guard knows.
    delete d_ptr->backend();
    delete d_ptr;
    d_ptr = nullptr;
}

bool DeviceInterface::isValid() const
{
    return d_ptr->backend() != nullptr;
}

QString DeviceInterface::typeToString(Type type)
{
    return QString::fromLatin1(QMetaEnum::fromType<Type>().valueToKey(type));
}

DeviceInterface::Type DeviceInterface::stringToType(const QString &type)
{
    // Exact keys only: QMetaEnum::keyToValue would also accept a class-qualified key, and a
    // C-string comparison would stop at a NUL inside the text ("Battery" + NUL + "x").
    const QMetaEnum meta = QMetaEnum::fromType<Type>();
    const QByteArray key = type.toUtf8();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (key == meta.key(i)) {
            return Type(meta.value(i));
        }
    }
    return Type(-1);
}

QString DeviceInterface::typeDescription(Type type)
{
    switch (type) {
    case Unknown:
        return tr("Unknown", "Unknown device type");
    case GenericInterface:
        return tr("Generic Interface", "Generic Interface device type");
    case Processor:
        return tr("Processor", "Processor device type");
    case Block:
        return tr("Block", "Block device type");
    case StorageAccess:
        return tr("Storage Access", "Storage Access device type");
    case StorageDrive:
        return tr("Storage Drive", "Storage Drive device type");
    case OpticalDrive:
        return tr("Optical Drive", "Optical Drive device type");
    case StorageVolume:
        return tr("Storage Volume", "Storage Volume device type");
    case OpticalDisc:
        return tr("Optical Disc", "Optical Disc device type");
    case Camera:
        return tr("Camera", "Camera device type");
    case PortableMediaPlayer:
        return tr("Portable Media Player", "Portable Media Player device type");
    case Battery:
        return tr("Battery", "Battery device type");
    case NetworkShare:
        return tr("Network Share", "Network Share device type");
    case Last:
        break;
    }
    return QString();
}
