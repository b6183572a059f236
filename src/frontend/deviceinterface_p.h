#ifndef HARDEL_DEVICEINTERFACE_P_H
#define HARDEL_DEVICEINTERFACE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// typed interfaces and test drivers, and may change from version to version.
//

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <initializer_list>
#include <utility>

namespace Hardel
{
class DeviceInterface;
class DevicePrivate;

/**
 * The one getter convention of the library's handles: cast @p backend to the backend contract
 * @p Iface by its identifier and call @p op, or answer @p fallback when the object is gone or
 * does not implement the contract.
 */
template<class Iface, class R, class Ret, class... Params, class... Args>
R callBackend(QObject *backend, R fallback, Ret (Iface::*op)(Params...) const, Args &&...args)
{
    if (Iface *iface = qobject_cast<Iface *>(backend)) {
        return R((iface->*op)(std::forward<Args>(args)...));
    }
    return fallback;
}
template<class Iface, class R, class Ret, class... Params, class... Args>
R callBackend(QObject *backend, R fallback, Ret (Iface::*op)(Params...), Args &&...args)
{
    if (Iface *iface = qobject_cast<Iface *>(backend)) {
        return R((iface->*op)(std::forward<Args>(args)...));
    }
    return fallback;
}

class HARDEL_EXPORT DeviceInterfacePrivate
{
public:
    DeviceInterfacePrivate();
    virtual ~DeviceInterfacePrivate();

    /// The private record of @p iface, or null for a null interface.
    static DeviceInterfacePrivate *get(DeviceInterface *iface);
    static const DeviceInterfacePrivate *get(const DeviceInterface *iface);

    QObject *backend() const;
    void setBackend(QObject *object);

    DevicePrivate *deviceRecord() const;
    void setDeviceRecord(DevicePrivate *record);

    /// callBackend() on this interface's backend object.
    template<class Iface, class R, class Ret, class... Params, class... Args>
    R call(R fallback, Ret (Iface::*op)(Params...) const, Args &&...args) const
    {
        return callBackend(backend(), fallback, op, std::forward<Args>(args)...);
    }
    template<class Iface, class R, class Ret, class... Params, class... Args>
    R call(R fallback, Ret (Iface::*op)(Params...), Args &&...args) const
    {
        return callBackend(backend(), fallback, op, std::forward<Args>(args)...);
    }

    /**
     * Connects each named signal of the backend object to the signal of the same signature
     * on @p frontend. Signatures are normalised signal texts without the SIGNAL() code,
     * e.g. "accessibilityChanged(bool,QString)". A signal the backend lacks is skipped
     * silently, leaving the frontend signal quiet.
     */
    void forwardSignals(QObject *frontend, std::initializer_list<const char *> signatures) const;

private:
    QPointer<QObject> m_backendObject;
    DevicePrivate *m_devicePrivate = nullptr;
};
}

#endif
