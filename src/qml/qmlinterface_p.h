#ifndef HARDEL_QML_QMLINTERFACE_P_H
#define HARDEL_QML_QMLINTERFACE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the QML plug-in
// and its tests, and may change from version to version.
//

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Hardel
{
/**
 * The typed interface named @p type ("Battery", "StorageAccess", ...) of the device @p udi, for
 * QML: null when the device is absent, the name is unknown or the device lacks the interface.
 * The device keeps the object and the engine is told so, never to delete it.
 */
QObject *interfaceForQml(const QString &udi, const QString &type);
}

#endif
