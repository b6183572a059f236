#ifndef HARDEL_TOOLS_LIBRARYBACKENDS_H
#define HARDEL_TOOLS_LIBRARYBACKENDS_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Hardel
{
class DeviceManagerPrivate;

namespace Tools
{
/**
 * What the calling thread's registry was built from: the UDI prefixes its backends serve, and
 * whether the simulated backend could load its machine file.
 */
class LibraryBackends
{
public:
    /// Reads the calling thread's registry; the first library call of the thread makes it.
    LibraryBackends();

    /// Whether a backend serves @p udi: the library hands a UDI only to the backend whose
    /// prefix it begins with, so a device outside every prefix is never reachable.
    bool serves(const QString &udi) const;
    /// True when there is a simulated backend and its machine file was not loaded.
    bool machineFileFailed() const { return m_machineFileFailed; }

private:
    const DeviceManagerPrivate *m_registry;
    bool m_machineFileFailed = false;
};
}
}

#endif
