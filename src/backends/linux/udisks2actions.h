#ifndef HARDEL_BACKENDS_LINUX_UDISKS2ACTIONS_H
#define HARDEL_BACKENDS_LINUX_UDISKS2ACTIONS_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/errortype.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

class QTimer;

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class LinuxDeviceRecord;
class UDisks2Client;

/**
 * Mount, unmount and eject of one live device through UDisks2, with the signals of the
 * StorageAccess and OpticalDrive contracts.
 *
 * Order: a request that the service accepts announces setupRequested (teardownRequested,
 * ejectRequested) before the call returns true. When the service answers, the mount table is
 * read again at once; the record's accessibility then changes (accessibilityChanged) BEFORE
 * setupDone or teardownDone is emitted, whichever of the reply and the mount-table change came
 * first: a success that the table does not show yet waits for it, at most MountTableWait
 * milliseconds. A success carries an invalid error datum; a failure, announced as soon as it
 * arrives, the service's message. ejectDone follows the reply; the
 * disc's removal arrives as hot-plug.
 */
class HARDEL_EXPORT UDisks2Actions : public QObject
{
    Q_OBJECT

public:
    /// How long a successful mount or unmount waits for the mount table to show it, in ms.
    static constexpr int MountTableWait = 5000;

    UDisks2Actions(LinuxDeviceRecord *record, QObject *parent);
    ~UDisks2Actions() override;

    bool setup();
    bool teardown();
    bool eject();

    /// The UDisks2 client of a live manager: one per manager (and so per thread), made on first use.
    static UDisks2Client *clientOf(QObject *manager);

Q_SIGNALS:
    void setupRequested(const QString &udi);
    void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    void teardownRequested(const QString &udi);
    void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    void ejectRequested(const QString &udi);
    void ejectDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);

private:
    struct Waiting {
        bool setup; ///< waits for accessible (setup) or not (teardown)
        QTimer *timer;
    };

    bool start(int action);
    void finished(int action, Hardel::ErrorType error, const QVariant &errorData);
    void onAccessibilityChanged(bool accessible);
    void announce(bool setup, Hardel::ErrorType error, const QVariant &errorData);

    QPointer<LinuxDeviceRecord> m_record;
    QString m_udi;
    QList<Waiting> m_waiting;
};
}
}
}

#endif
