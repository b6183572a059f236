#ifndef HARDEL_TOOLS_MONITORFORMAT_H
#define HARDEL_TOOLS_MONITORFORMAT_H

#include "monitorevent.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace Hardel
{
namespace Tools
{
/**
 * The lines of "hardel monitor": one per event, as text for people or as one JSON object for
 * programs. The JSON field names are documented in the reference page "hardel monitor" and
 * stay as they are.
 */
class MonitorFormat
{
public:
    /// "2026-12-25T13:50:00.123Z /org/.../sdb1 StorageAccess.accessibilityChanged accessible=true"
    static QString textLine(const MonitorEvent &event);
    /// {"time": ..., "udi": ..., "interface": ..., "signal": ..., "arguments": {...}[, "changes": [...]]}
    static QJsonObject jsonObject(const MonitorEvent &event);
    /// The JSON object on one line, without the line break.
    static QString jsonLine(const MonitorEvent &event);

    /// "modified", "added" or "removed" for a GenericInterface::PropertyChange code.
    static QString changeWord(int change);
    /// ISO 8601 in UTC with milliseconds: "2026-12-25T13:50:00.123Z".
    static QString timeText(const QDateTime &time);
};
}
}

#endif
