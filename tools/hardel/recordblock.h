#ifndef HARDEL_TOOLS_RECORDBLOCK_H
#define HARDEL_TOOLS_RECORDBLOCK_H

#include "recordeddevice.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Hardel
{
namespace Tools
{
class RecordFiles;
class RecordMounts;

/**
 * Records the block devices: disks and other whole devices as drives, partitions and stacked
 * devices (device-mapper, RAID) as volumes below the device they are made of, each with its
 * device numbers, size in bytes, device file, the bus its sysfs path runs through, and the mount,
 * label and UUID of what it holds.
 *
 * What the recorder cannot see without reading the device itself stays out: a volume that is
 * neither mounted nor used by another block device has no usage word, so it reads as Other,
 * and gets no storage access. Encrypted containers are known by the device-mapper device that
 * opens them; they are storage accesses with no file-system usage, accessible while open.
 */
class RecordBlock
{
public:
    RecordBlock(const RecordFiles &files, const RecordMounts &mounts);

    /// The devices, parents before their children; @p computerUdi is the parent of the roots.
    QList<RecordedDevice> record(const QString &computerUdi) const;

    /// The UDI of the block device with the kernel name @p name.
    static QString udiFor(const QString &name);

private:
    const RecordFiles &m_files;
    const RecordMounts &m_mounts;
};
}
}

#endif
