/*
 * Keeps a device's properties as a list of text pairs; flags and numbers are turned into text and
 * go through setText(), so its rules for nulls and repeated keys hold for them too.
 */
#include "recordeddevice.h"

using namespace Hardel::Tools;

RecordedDevice::RecordedDevice(const QString &udi)
    : m_udi(udi)
{
}

QString RecordedDevice::udi() const
{
    return m_udi;
}

const QVector<QPair<QString, QString>> &RecordedDevice::properties() const
{
    return m_properties;
}

void RecordedDevice::setText(const QString &key, const QString &value)
{
    // Null only: an empty string is still stored as a value, and a null leaves an earlier value
    // untouched.
    if (value.isNull()) {
        return;
    }
    for (QPair<QString, QString> &property : m_properties) {
        if (property.first == key) {
            property.second = value;
            return;
        }
    }
    m_properties.append(qMakePair(key, value));
}

void RecordedDevice::setFlag(const QString &key, bool value)
{
    setText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void RecordedDevice::setNumber(const QString &key, qint64 value)
{
    setText(key, QString::number(value));
}

QString RecordedDevice::value(const QString &key) const
{
    for (const QPair<QString, QString> &property : m_properties) {
        if (property.first == key) {
            return property.second;
        }
    }
    return QString();
}
