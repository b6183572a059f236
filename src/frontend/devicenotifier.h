#ifndef HARDEL_DEVICENOTIFIER_H
#define HARDEL_DEVICENOTIFIER_H

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>

namespace Hardel
{
/**
 * \brief The calling thread's hot-plug signal source.
 * \headerfile devicenotifier.h <Hardel/DeviceNotifier>
 *
 * Connect to instance() to learn when devices come and go:
 *
 * \code
 * connect(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceAdded,
 *         this, [](const QString &udi) { qDebug() << "added" << Hardel::Device(udi).displayName(); });
 * \endcode
 *
 * The library updates its devices before it announces them: when deviceAdded() arrives, a
 * Device for the UDI is already valid; when deviceRemoved() arrives, it is already invalid and
 * the typed interfaces obtained for it earlier are already deleted.
 *
 * Each thread has its own notifier, and its signals are emitted in that thread; a thread hears
 * only of the hot-plug of its own backends.
 */
class HARDEL_EXPORT DeviceNotifier : public QObject
{
    Q_OBJECT

public:
    /// The notifier of the calling thread; made on first use, it lives until the thread ends.
    static DeviceNotifier *instance();

Q_SIGNALS:
    /// A backend announced the device \p udi; Device(udi) is valid by now.
    void deviceAdded(const QString &udi);
    /// The device \p udi is gone; Device(udi) is invalid by now and its typed interfaces are deleted.
    void deviceRemoved(const QString &udi);

protected:
    /// Made only by instance().
    DeviceNotifier() = default;
};
}

#endif
