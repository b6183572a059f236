/*
 * Renders a MonitorEvent as a line of text or as a JSON object, without keeping any state. Both
 * forms take the same path: an event with property changes is written key by key and its other
 * arguments are left out, while any other event lists its arguments. timeText() and changeWord()
 * serve both forms, so times and change words read alike in each.
 */
#include "monitorformat.h"

#include "valueformat.h"

#include <Hardel/genericinterface.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

using namespace Hardel;
using namespace Hardel::Tools;

QString MonitorFormat::changeWord(int change)
{
    switch (change) {
    case GenericInterface::PropertyModified:
        return QStringLiteral("modified");
    case GenericInterface::PropertyAdded:
        return QStringLiteral("added");
    case GenericInterface::PropertyRemoved:
        return QStringLiteral("removed");
    }
    // An unknown code is shown as its number rather than dropped.
    return QString::number(change);
}

QString MonitorFormat::timeText(const QDateTime &time)
{
    // A time given as 14:50 at UTC+1 comes out as 13:50 with a "Z".
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString MonitorFormat::textLine(const MonitorEvent &event)
{
    QStringList parts;
    if (!event.changes.isEmpty()) {
        // The new value beside each key that has one; the key alone when it went.
        for (auto it = event.changes.cbegin(); it != event.changes.cend(); ++it) {
            const QVariant value = event.values.value(it.key());
            QString part = it.key();
            if (it.value() != GenericInterface::PropertyRemoved) {
                part += QLatin1Char('=') + ValueFormat::toText(value);
            }
            // Gives "key=value (modified)" or, for a removal, "key (removed)"; the parts follow
            // the key order of the map.
            parts << part + QStringLiteral(" (") + changeWord(it.value()) + QLatin1Char(')');
        }
    } else {
        for (const QPair<QByteArray, QVariant> &argument : event.arguments) {
            parts << QString::fromLatin1(argument.first) + QLatin1Char('=') + ValueFormat::toText(argument.second);
        }
    }
    QString line = timeText(event.time) + QLatin1Char(' ') + event.udi + QLatin1Char(' ') + event.source + QLatin1Char('.')
        + QString::fromLatin1(event.signal);
    // A signal without arguments, such as deviceAdded, ends after its name with no trailing space.
    if (!parts.isEmpty()) {
        line += QLatin1Char(' ') + parts.join(QLatin1String(", "));
    }
    return line;
}

QJsonObject MonitorFormat::jsonObject(const MonitorEvent &event)
{
    QJsonObject object{
        {QStringLiteral("time"), timeText(event.time)},
        {QStringLiteral("udi"), event.udi},
        {QStringLiteral("interface"), event.source},
        {QStringLiteral("signal"), QString::fromLatin1(event.signal)},
    };
    if (!event.changes.isEmpty()) {
        QJsonArray changes;
        for (auto it = event.changes.cbegin(); it != event.changes.cend(); ++it) {
            QJsonObject change{{QStringLiteral("key"), it.key()}, {QStringLiteral("change"), changeWord(it.value())}};
            // A removed key gets no "value" field at all, which keeps it distinct from a key whose
            // value is empty.
            if (it.value() != GenericInterface::PropertyRemoved) {
                change.insert(QStringLiteral("value"), ValueFormat::toJson(event.values.value(it.key())));
            }
            changes.append(change);
        }
        object.insert(QStringLiteral("changes"), changes);
        // Kept as an empty object so that every event has an "arguments" field.
        object.insert(QStringLiteral("arguments"), QJsonObject());
    } else {
        // QJsonObject sorts its keys, so the declared order of the arguments survives only in the
        // text form.
        QJsonObject arguments;
        for (const QPair<QByteArray, QVariant> &argument : event.arguments) {
            arguments.insert(QString::fromLatin1(argument.first), ValueFormat::toJson(argument.second));
        }
        object.insert(QStringLiteral("arguments"), arguments);
    }
    return object;
}

QString MonitorFormat::jsonLine(const MonitorEvent &event)
{
    // Compact output has no line breaks of its own, and those inside strings are escaped, so one
    // event stays on one line.
    return QString::fromUtf8(QJsonDocument(jsonObject(event)).toJson(QJsonDocument::Compact));
}
