/*
 * Looks once through the managers of the registry it is made with for fake backends and remembers
 * whether one failed to load its machine file; UDI questions go straight to the registry.
 */
#include "librarybackends.h"

#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/fakemanager.h>

using namespace Hardel;
using namespace Hardel::Tools;

LibraryBackends::LibraryBackends()
    : m_registry(DeviceManagerPrivate::instance())
{
    const QList<QObject *> managers = m_registry->managerList();
    for (QObject *manager : managers) {
        if (auto *fake = qobject_cast<Backends::Fake::FakeManager *>(manager)) {
            m_machineFileFailed = m_machineFileFailed || !fake->isMachineFileLoaded();
        }
    }
}

bool LibraryBackends::serves(const QString &udi) const
{
    return m_registry->serves(udi);
}
