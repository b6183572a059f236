#ifndef HARDEL_TESTS_STARTUP_CATALOGUES_H
#define HARDEL_TESTS_STARTUP_CATALOGUES_H

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QTranslator>

// The catalogues the application holds, oldest first, each as the part of its path below
// @p root without the fixed parts: "<root>/a/locale/de/LC_MESSAGES/hardel5_qt.qm" is "a/de".
inline QStringList loadedCatalogues(const QString &root)
{
    QStringList names;
    const QList<QTranslator *> translators =
        QCoreApplication::instance()->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QTranslator *translator : translators) {
        QString name = QDir(root).relativeFilePath(translator->filePath());
        name.replace(QLatin1String("locale/"), QString());
        name.remove(QLatin1String("/LC_MESSAGES/hardel5_qt.qm"));
        names.append(name);
    }
    return names;
}

#endif
