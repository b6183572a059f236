#include <Hardel/device.h>
#include <Hardel/storageaccess.h>
#include <Hardel/storagevolume.h>

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcDeviceManager, "bx.hardel.frontend.devicemanager", QtWarningMsg)

const QChar separator = QLatin1Char('/');

QString withTrailingSeparator(const QString &path)
{
    return path.endsWith(separator) ? path : path + separator;
}
}

using namespace Hardel;

Device Device::storageAccessFromPath(const QString &path)
{
    // Existence is all we ask of the file system: a statfs() on a dead network mount would hang.
    if (!QFileInfo::exists(path)) {
        // The path keeps the debug stream's own quoting inside the quotes we add around it.
        qCWarning(lcDeviceManager).nospace() << "Couldn't get StorageAccess for \"" << path
                                             << "\" - File doesn't exist";
        return Device();
    }

    // The appended separator keeps /media/disk from matching /media/disk2.
    const QString probe = withTrailingSeparator(path);

    Device best;
    int bestLength = 0;
    const QList<Device> candidates = listFromType(DeviceInterface::StorageAccess, QString());
    for (Device candidate : candidates) {
        if (const StorageVolume *volume = candidate.as<StorageVolume>()) {
            if (volume->usage() != StorageVolume::FileSystem) {
                continue;
            }
        }
        const StorageAccess *access = candidate.as<StorageAccess>();
        if (!access) {
            continue;
        }
        const QString mountPath = withTrailingSeparator(access->filePath());
        // Strictly longer only: among equal mount paths the first device listed wins.
        if (mountPath.length() > bestLength && probe.startsWith(mountPath)) {
            best = candidate;
            bestLength = mountPath.length();
        }
    }
    return best;
}
