/*
 * Runs mount, unmount and eject for one device and turns the client's callbacks into signals.
 * start() passes the request to the manager's shared UDisks2Client, and finished() receives the
 * outcome. A successful mount or unmount is announced only once the record's accessibility matches
 * it, or after a timeout; until then it sits in m_waiting, which both the timer and
 * onAccessibilityChanged() empty.
 */
#include "udisks2actions.h"

#include "udisks2client.h"

#include <Hardel/private/linuxdevicerecord_p.h>
#include <Hardel/private/linuxmanager.h>

#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
namespace
{
enum Action { Setup, Teardown, Eject };
}

// The UDI is copied so that signals can still name the device after the record is gone.
UDisks2Actions::UDisks2Actions(LinuxDeviceRecord *record, QObject *parent)
    : QObject(parent)
    , m_record(record)
    , m_udi(record->data.udi)
{
    connect(record, &LinuxDeviceRecord::accessibilityChanged, this, &UDisks2Actions::onAccessibilityChanged);
}

UDisks2Actions::~UDisks2Actions() = default;

// The client is found again as a direct child of the manager, which also owns it and destroys it.
UDisks2Client *UDisks2Actions::clientOf(QObject *manager)
{
    auto *client = manager->findChild<UDisks2Client *>(QString(), Qt::FindDirectChildrenOnly);
    if (!client)
        client = new UDisks2Client(QDBusConnection::systemBus(), manager);
    return client;
}

bool UDisks2Actions::setup()
{
    return start(Setup);
}

bool UDisks2Actions::teardown()
{
    return start(Teardown);
}

bool UDisks2Actions::eject()
{
    return start(Eject);
}

bool UDisks2Actions::start(int action)
{
    if (!m_record || !m_record->manager)
        return false;
    // UDisks2 names block objects after the kernel's device name, the last part of the sysfs path.
    const QString blockName = m_record->data.sysPath.section(QLatin1Char('/'), -1);
    UDisks2Client *client = clientOf(m_record->manager);
    // This object is also passed as the context, so the client skips the callback once it is
    // destroyed and the captured pointer is not used after that.
    auto done = [this, action](Hardel::ErrorType error, const QVariant &data) { finished(action, error, data); };
    bool accepted = false;
    switch (action) {
    case Setup:
        accepted = client->mount(blockName, this, done);
        break;
    case Teardown:
        accepted = client->unmount(blockName, this, done);
        break;
    case Eject:
        accepted = client->eject(blockName, this, done);
        break;
    }
    if (!accepted)
        return false;
    // The completion comes from the event loop, so this always precedes it.
    switch (action) {
    case Setup:
        Q_EMIT setupRequested(m_udi);
        break;
    case Teardown:
        Q_EMIT teardownRequested(m_udi);
        break;
    case Eject:
        Q_EMIT ejectRequested(m_udi);
        break;
    }
    return true;
}

void UDisks2Actions::finished(int action, Hardel::ErrorType error, const QVariant &errorData)
{
    if (action == Eject) {
        Q_EMIT ejectDone(error, errorData, m_udi);
        return;
    }
    const bool setup = action == Setup;
    // A failure changes nothing in the mount table, and without a record no change can be
    // observed, so neither case waits.
    if (error != Hardel::NoError || !m_record) {
        announce(setup, error, errorData);
        return;
    }
    // The service has answered: the table already shows the change, even if its notification
    // has not arrived yet. Reading it now announces accessibilityChanged first.
    if (m_record->manager)
        m_record->manager->reloadMountTable();
    // The record is tested again because reading the table emits signals, whose listeners may have
    // destroyed it. A setup needs accessible to be true, a teardown false.
    if (m_record && m_record->data.accessible == setup) {
        announce(setup, Hardel::NoError, QVariant());
        return;
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The entry is looked up by its timer, since its position shifts when other entries are
    // removed.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        for (int i = 0; i < m_waiting.size(); ++i) {
            if (m_waiting.at(i).timer == timer) {
                const Waiting late = m_waiting.takeAt(i);
                // Deletion is deferred because this code runs inside the timer's own signal.
                late.timer->deleteLater();
                // The service did report success, so running out of time here is still announced
                // as NoError.
                announce(late.setup, Hardel::NoError, QVariant());
                return;
            }
        }
    });
    m_waiting.append({setup, timer});
    timer->start(MountTableWait);
}

void UDisks2Actions::onAccessibilityChanged(bool accessible)
{
    // Connected after the storage access's own forwarding, so listeners have heard the change.
    QList<Waiting> ready;
    // Entries leave m_waiting before anything is announced, because a listener may start a new
    // request or change the list. The index moves on only past an entry that stays: with setup,
    // teardown, setup waiting and accessible true, both setups are taken and the teardown remains.
    for (int i = 0; i < m_waiting.size();) {
        if (m_waiting.at(i).setup == accessible)
            ready.append(m_waiting.takeAt(i));
        else
            ++i;
    }
    for (const Waiting &waiting : qAsConst(ready)) {
        // Removed first, so that the timeout cannot announce the same request again.
        delete waiting.timer;
        announce(waiting.setup, Hardel::NoError, QVariant());
    }
}

void UDisks2Actions::announce(bool setup, Hardel::ErrorType error, const QVariant &errorData)
{
    if (setup)
        Q_EMIT setupDone(error, errorData, m_udi);
    else
        Q_EMIT teardownDone(error, errorData, m_udi);
}
}
}
}
