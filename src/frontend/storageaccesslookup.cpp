#include <Hardel/device.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/storageaccessindex_p.h>

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcDeviceManager, "bx.hardel.frontend.devicemanager", QtWarningMsg)

const QChar separator = QLatin1Char('/');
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
    const QString probe = path.endsWith(separator) ? path : path + separator;
    return DeviceManagerPrivate::instance()->storageAccessIndex()->find(probe);
}
