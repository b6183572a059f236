#ifndef HARDEL_CATALOGUEPATH_P_H
#define HARDEL_CATALOGUEPATH_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// code and test drivers, and may change from version to version.
//

#include <QtCore/QString>

namespace Hardel
{
/**
 * The platform's answer to where the library's shared data lives: the existing file at
 * @p relativePath ("locale/de/LC_MESSAGES/hardel5_qt.qm") below the share directory, or an
 * empty string when there is none. Each platform implements it in its own file.
 */
QString locateSharedFile(const QString &relativePath);
}

#endif
