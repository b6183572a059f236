#ifndef HARDEL_TOOLS_RECORDEDDEVICE_H
#define HARDEL_TOOLS_RECORDEDDEVICE_H

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace Hardel
{
namespace Tools
{
/**
 * One device of a recorded machine: its UDI and its properties as the machine file holds them,
 * text only, in the order they are written.
 */
class RecordedDevice
{
public:
    RecordedDevice() = default;
    explicit RecordedDevice(const QString &udi);

    QString udi() const;
    const QVector<QPair<QString, QString>> &properties() const;

    /// Sets @p key, replacing an earlier value in its place. A null @p value leaves the key out.
    void setText(const QString &key, const QString &value);
    void setFlag(const QString &key, bool value);
    void setNumber(const QString &key, qint64 value);
    /// The value of @p key, or a null string.
    QString value(const QString &key) const;

private:
    QString m_udi;
    QVector<QPair<QString, QString>> m_properties;
};
}
}

#endif
