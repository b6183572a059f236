/*
 * Routes signals of differing signatures into one handler by connecting each to a made-up method
 * index, which qt_metacall() turns back into an entry of m_watched. watch() takes a slot per
 * signal, and release() returns an object's slots to m_free when it is destroyed. A slot number
 * must not change while connected, since Qt's connection holds it.
 */
#include "signalwatcher.h"

#include "devicetree.h"

#include <Hardel/deviceinterface.h>

using namespace Hardel::Tools;

SignalWatcher::SignalWatcher(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

void SignalWatcher::watch(QObject *object, const QMetaObject &base, const QString &label, const QString &udi)
{
    // One destroyed connection per object is enough, even when watch() is called on it again with
    // another base.
    if (!m_slots.contains(object)) {
        connect(object, &QObject::destroyed, this, &SignalWatcher::release);
    }
    QVector<int> &taken = m_slots[object];
    const QMetaObject *mo = object->metaObject();
    for (int i = base.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        // A signal with default arguments also lists its shorter clones; they fire with it.
        if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned)) {
            continue;
        }
        const int index = takeSlot();
        // Direct, because the argument pointers hold only during the emission, and no types are
        // given here for queueing copies.
        if (QMetaObject::connect(object, i, this, QObject::staticMetaObject.methodCount() + index, Qt::DirectConnection)) {
            m_watched[index] = {method, label, udi};
            taken.append(index);
        } else {
            m_free.append(index);
        }
    }
}

void SignalWatcher::watchInterfaces(Device &device)
{
    for (const QString &name : DeviceTree::interfaceNames(device)) {
        DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::stringToType(name));
        if (iface && !m_slots.contains(iface)) {
            watch(iface, DeviceInterface::staticMetaObject, name, device.udi());
        }
    }
}

int SignalWatcher::takeSlot()
{
    if (!m_free.isEmpty()) {
        return m_free.takeLast();
    }
    m_watched.append(Watched());
    return m_watched.size() - 1;
}

void SignalWatcher::release(QObject *object)
{
    // Qt has dropped the object's connections by now; only the bookkeeping is left.
    const QVector<int> given = m_slots.take(object);
    for (int slot : given) {
        m_watched[slot] = Watched();
        m_free.append(slot);
    }
}

int SignalWatcher::qt_metacall(QMetaObject::Call call, int id, void **arguments)
{
    // QObject handles its own methods and subtracts their count: with n of them, id n + 3 comes
    // back as 3, the index into m_watched. A negative id was handled there.
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < m_watched.size() && m_watched.at(id).signal.isValid()) {
        // A copy: the handler may watch new objects, which can move the vector.
        const Watched watched = m_watched.at(id);
        m_handler(watched, arguments);
    }
    return -1;
}
