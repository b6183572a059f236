#ifndef HARDEL_TOOLS_MACHINESNAPSHOT_H
#define HARDEL_TOOLS_MACHINESNAPSHOT_H

#include "recordeddevice.h"

#include <Hardel/device.h>

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace Hardel
{
namespace Tools
{
/**
 * Writes what the frontend shows of a machine, on whichever backend serves it, in the terms
 * of a machine description file: each device's identity and interfaces, and every property of
 * every typed interface under the key and in the words the simulated interfaces read back.
 * Loaded by the simulated backend, the file shows the same devices with the same interface
 * values, under UDIs of the simulated prefix.
 *
 * Only answers the frontend already holds are read: nothing here touches a device or a mounted
 * file system.
 */
class MachineSnapshot
{
public:
    /// The prefix of every simulated UDI.
    static QString simulatedPrefix();
    /// @p udi under the simulated prefix: the backend's own prefix (its first three path
    /// segments after "/org/brunto") is replaced, the device names stay.
    static QString simulatedUdi(const QString &udi);

    /**
     * The machine-file form of @p device. Values a machine file cannot carry (a word the
     * simulated interfaces do not know, a property they do not read) are left out, each with
     * a line in @p notes.
     */
    static RecordedDevice record(const Device &device, QStringList *notes);
    /// Every device of every loaded backend, in listing order.
    static QList<RecordedDevice> recordAll(QStringList *notes);
};
}
}

#endif
