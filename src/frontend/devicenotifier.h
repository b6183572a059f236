#ifndef HARDEL_DEVICENOTIFIER_H
#define HARDEL_DEVICENOTIFIER_H

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>

namespace Hardel
{
/**
 * The calling thread's hot-plug signal source.
 *
 * When deviceAdded() arrives, a Device for the UDI is already valid; when deviceRemoved()
 * arrives, it is already invalid and its typed interfaces are gone.
 */
class HARDEL_EXPORT DeviceNotifier : public QObject
{
    Q_OBJECT

public:
    /// The notifier of the calling thread; made on first use, lives until the thread ends.
    static DeviceNotifier *instance();

Q_SIGNALS:
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);

protected:
    DeviceNotifier() = default;
};
}

#endif
