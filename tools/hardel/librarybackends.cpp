#include "librarybackends.h"

#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/fakemanager.h>

using namespace Hardel;
using namespace Hardel::Tools;

LibraryBackends::LibraryBackends()
{
    const QList<QObject *> managers = DeviceManagerPrivate::instance()->managerList();
    for (QObject *manager : managers) {
        if (auto *backend = qobject_cast<Ifaces::DeviceManager *>(manager)) {
            m_prefixes << backend->managedPrefix();
        }
        if (auto *fake = qobject_cast<Backends::Fake::FakeManager *>(manager)) {
            m_machineFileFailed = m_machineFileFailed || !fake->isMachineFileLoaded();
        }
    }
}

bool LibraryBackends::serves(const QString &udi) const
{
    for (const QString &prefix : m_prefixes) {
        if (udi.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}
