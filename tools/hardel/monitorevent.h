#ifndef HARDEL_TOOLS_MONITOREVENT_H
#define HARDEL_TOOLS_MONITOREVENT_H

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVector>

namespace Hardel
{
namespace Tools
{
/**
 * One signal that "hardel monitor" saw: which object of which device said what, and when.
 * The arguments are those of the signal without its "udi", in declared order.
 */
struct MonitorEvent {
    QDateTime time;     ///< UTC
    QString udi;
    QString source;     ///< "DeviceNotifier" or the name of the typed interface
    QByteArray signal;  ///< "deviceAdded", "accessibilityChanged", ...
    QVector<QPair<QByteArray, QVariant>> arguments;
    QMap<QString, int> changes; ///< GenericInterface.propertyChanged: each key with its change
    QVariantMap values;         ///< GenericInterface.propertyChanged: the new value of each key that has one

    bool is(const char *sourceName, const char *signalName) const
    {
        return source == QLatin1String(sourceName) && signal == signalName;
    }
    QVariant argument(const char *name) const
    {
        for (const QPair<QByteArray, QVariant> &a : arguments) {
            if (a.first == name) {
                return a.second;
            }
        }
        return QVariant();
    }
};
}
}

#endif
