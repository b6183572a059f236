#include <Hardel/private/cataloguepath_p.h>

#include <QtCore/QFileInfo>

// Android packages the share directory into the application's assets.
QString Hardel::locateSharedFile(const QString &relativePath)
{
    const QString path = QLatin1String("assets:/share/") + relativePath;
    return QFileInfo::exists(path) ? path : QString();
}
