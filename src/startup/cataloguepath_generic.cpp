#include <Hardel/private/cataloguepath_p.h>

#include <QtCore/QStandardPaths>

// Elsewhere the share directory is one of the generic data directories (XDG_DATA_HOME, then
// XDG_DATA_DIRS on Unix); the first one holding the file wins.
QString Hardel::locateSharedFile(const QString &relativePath)
{
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, relativePath);
}
