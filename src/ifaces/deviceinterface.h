#ifndef HARDEL_IFACES_DEVICEINTERFACE_H
#define HARDEL_IFACES_DEVICEINTERFACE_H

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>

namespace Hardel
{
namespace Ifaces
{
/**
 * Common base of the backend capability contracts. A backend capability class derives from
 * QObject and, virtually, from one or more typed contracts, and lists them in Q_INTERFACES so
 * that the frontend can cast it by identifier.
 */
class HARDEL_EXPORT DeviceInterface
{
public:
    virtual ~DeviceInterface();
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::DeviceInterface, "org.brunto.Hardel.Ifaces.DeviceInterface/0.1")

#endif
