// What the library does by itself when it is loaded: register its meta-types (the error
// enumeration that the completion signals carry first), and load its translation catalogue
// into the application.

#include <Hardel/private/cataloguepath_p.h>
#include <Hardel/private/metatypes_p.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>
#include <QtCore/QTranslator>

namespace
{
void loadCatalogues(bool isReload);

// Reloads the catalogues when the application is told that the language changed and the
// system locale really is a different one. Installing a translator sends such an event too;
// the unchanged locale name is what keeps that from looping.
class LanguageChangeWatcher : public QObject
{
public:
    explicit LanguageChangeWatcher(QObject *parent)
        : QObject(parent)
    {
    }

    void setLocaleName(const QString &name)
    {
        m_localeName = name;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            const QString name = QLocale::system().name();
            if (name != m_localeName) {
                // Stored first: the reload's own language-change events must find it equal.
                m_localeName = name;
                loadCatalogues(true);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_localeName;
};

// Carries the first load into the application thread when the library was loaded elsewhere.
class Loader : public QObject
{
protected:
    void timerEvent(QTimerEvent *) override
    {
        loadCatalogues(false);
        deleteLater();
    }
};

bool loadCatalogue(const QString &language)
{
    const QString path =
        Hardel::locateSharedFile(QLatin1String("locale/") + language + QLatin1String("/LC_MESSAGES/hardel5_qt.qm"));
    if (path.isEmpty()) {
        return false;
    }
    QCoreApplication *app = QCoreApplication::instance();
    auto *translator = new QTranslator(app);
    // Empty, non-null delimiters and suffix make the translator open exactly the file found:
    // with the defaults it would fall back to names cut short at "_" or ".", such as a file
    // "hardel5_qt" beside an unreadable catalogue.
    if (!translator->load(path, QString(), QLatin1String(""), QLatin1String(""))) {
        delete translator;
        return false;
    }
    app->installTranslator(translator);
    return true;
}

void loadCatalogues(bool isReload)
{
    // Loaded first so that every locale-specific catalogue installed after it takes precedence.
    loadCatalogue(QStringLiteral("en"));

    const QLocale locale = QLocale::system();
    const QString name = locale.name();
    if (name != QLatin1String("en")) {
        if (!loadCatalogue(name) && !loadCatalogue(locale.bcp47Name())) {
            const int underscore = name.indexOf(QLatin1Char('_'));
            if (underscore > 0) {
                loadCatalogue(name.left(underscore));
            }
        }
    }

    if (!isReload) {
        QCoreApplication *app = QCoreApplication::instance();
        auto *watcher = new LanguageChangeWatcher(app);
        watcher->setLocaleName(QLocale::system().name());
        app->installEventFilter(watcher);
    }
}

// Run by Qt when an application object is constructed, and at once when the library is loaded
// into a process that already has one, possibly from another thread.
void startupLoadCatalogues()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        loadCatalogues(false);
        return;
    }
    auto *loader = new Loader;
    loader->moveToThread(app->thread());
    QCoreApplication::postEvent(loader, new QTimerEvent(0), Qt::HighEventPriority);
}

void registerTypes()
{
    Hardel::registerMetaTypes();
}

void registerCatalogueLoader()
{
    qAddPreRoutine(startupLoadCatalogues);
}
}

// Dynamic initialisation runs in definition order within this file.
Q_CONSTRUCTOR_FUNCTION(registerTypes)
Q_CONSTRUCTOR_FUNCTION(registerCatalogueLoader)
