// Which catalogues an application gets for which system locale, and the reload when the
// language changes. Every case makes its own application object, because the catalogues are
// loaded while one is constructed.

#include "catalogues.h"

#include <Hardel/deviceinterface.h>

#include "messagecapture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/private/qlocale_p.h>
#include <QtTest/QTest>

#include <memory>

#include <optional>

namespace
{
// Makes QLocale::system() report the given locale; "en" is English without a country, a name
// no environment setting produces.
class FakeSystemLocale : public QSystemLocale
{
public:
    // The country is derived from m_locale, so m_locale has to stay declared before m_country.
    explicit FakeSystemLocale(const QString &name)
        : m_locale(name)
        , m_country(name.contains(QLatin1Char('_')) ? m_locale.country() : QLocale::AnyCountry)
    {
    }

    QVariant query(QueryType type, QVariant in) const override
    {
        switch (type) {
        case LanguageId:
            return uint(m_locale.language());
        case CountryId:
            // Not m_locale.country(): QLocale fills in a country of its own for a bare "en", and
            // the name would then come out with one.
            return uint(m_country);
        case ScriptId:
            return uint(QLocale::AnyScript);
        default:
            // Whatever is not language, country or script is left to the base class.
            return QSystemLocale::query(type, in);
        }
    }

    QLocale fallbackUiLocale() const override
    {
        return m_locale;
    }

private:
    QLocale m_locale;
    // AnyCountry if the name has no underscore: "en_US" keeps the United States, "en" stays
    // without a country.
    QLocale::Country m_country;
};

// Set in initTestCase() and read in cleanup() after each case.
std::unique_ptr<TestCommon::MessageCapture> messages;

// QCoreApplication takes argc by reference and keeps using both arguments, so they must outlive
// every application made here.
int argc = 1;
char argv0[] = "tst_catalogueloading";
char *argv[] = {argv0, nullptr};
}

class TestCatalogueLoading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    // Has to stay ahead of the cases that call makeCatalogues(): that function overwrites the data
    // directories in the environment of the whole process, while installedCatalogue() relies on
    // those the process was started with.
    void installedCatalogue_data();
    void installedCatalogue();
    void candidates_data();
    void candidates();
    void languageChange();
    void newApplicationLoadsAgain();

private:
    // Lays out catalogues below m_root: "a/de" is a German one in data directory a,
    // "a/en=fr" a copy of the French one named "en", "a/de_CH=corrupt" an unreadable file,
    // "a/de_CH=locked" a German one the process may not read, beside a readable French one
    // named "hardel5_qt" (the first name a search by file-name parts would fall back to).
    bool makeCatalogues(const QStringList &entries);

    // Replaced by makeCatalogues(), which deletes the former directory with its files, so no case
    // sees the catalogues of another.
    std::optional<QTemporaryDir> m_root;
    bool m_permissionsIgnored = false; // the process reads files whatever their permissions
};

void TestCatalogueLoading::initTestCase()
{
    messages.reset(new TestCommon::MessageCapture(TestCommon::MessageCapture::Keep::Everything));
}

// Runs after every test function and every data row, so a case fails if anything at all was logged
// while it ran, even when its own checks passed.
void TestCatalogueLoading::cleanup()
{
    const QStringList logged = messages->take();
    QCOMPARE(logged, QStringList());
}

void TestCatalogueLoading::installedCatalogue_data()
{
    QTest::addColumn<Hardel::DeviceInterface::Type>("type");
    QTest::addColumn<QString>("text");
    QTest::addRow("Unknown") << Hardel::DeviceInterface::Unknown << QStringLiteral("Unbekannt");
    QTest::addRow("GenericInterface") << Hardel::DeviceInterface::GenericInterface
                                      << QStringLiteral("Generische Schnittstelle");
    QTest::addRow("Processor") << Hardel::DeviceInterface::Processor << QStringLiteral("Prozessor");
    QTest::addRow("Block") << Hardel::DeviceInterface::Block << QStringLiteral("Blockgerät");
    QTest::addRow("StorageAccess") << Hardel::DeviceInterface::StorageAccess << QStringLiteral("Speicherzugriff");
    QTest::addRow("StorageDrive") << Hardel::DeviceInterface::StorageDrive << QStringLiteral("Speicherlaufwerk");
    QTest::addRow("OpticalDrive") << Hardel::DeviceInterface::OpticalDrive << QStringLiteral("Optisches Laufwerk");
    QTest::addRow("StorageVolume") << Hardel::DeviceInterface::StorageVolume << QStringLiteral("Speichervolume");
    QTest::addRow("OpticalDisc") << Hardel::DeviceInterface::OpticalDisc << QStringLiteral("Optischer Datenträger");
    QTest::addRow("Camera") << Hardel::DeviceInterface::Camera << QStringLiteral("Kamera");
    QTest::addRow("PortableMediaPlayer") << Hardel::DeviceInterface::PortableMediaPlayer
                                         << QStringLiteral("Tragbarer Medienspieler");
    QTest::addRow("Battery") << Hardel::DeviceInterface::Battery << QStringLiteral("Batterie");
    QTest::addRow("NetworkShare") << Hardel::DeviceInterface::NetworkShare << QStringLiteral("Netzwerkfreigabe");
}

// The process environment names de_DE and the build tree's share directory.
void TestCatalogueLoading::installedCatalogue()
{
    QFETCH(Hardel::DeviceInterface::Type, type);
    QFETCH(QString, text);

    QCoreApplication app(argc, argv);
    // Checks the precondition first: with another locale the comparisons below would fail for a
    // reason that has nothing to do with the catalogues.
    QCOMPARE(QLocale::system().name(), QStringLiteral("de_DE"));
    // The path below the share directory is "locale/de/LC_MESSAGES/hardel5_qt.qm", which shortens
    // to "de" as there is no data directory in front.
    QCOMPARE(loadedCatalogues(QStringLiteral(HARDEL_SHARE_BUILD_DIR)), QStringList{QStringLiteral("de")});
    QCOMPARE(Hardel::DeviceInterface::typeDescription(type), text);
}

// Has to be called before the application object is made, because the catalogues are looked for
// during its construction. Returns false at the first file operation that fails; naming the same
// catalogue twice is such a failure, since QFile::copy() does not overwrite.
bool TestCatalogueLoading::makeCatalogues(const QStringList &entries)
{
    m_root.emplace();
    m_permissionsIgnored = false;
    if (!m_root->isValid()) {
        return false;
    }
    const QDir root(m_root->path());
    // Points the search at the temporary tree only: "home" is the user's data directory, then come
    // "a" and "b" in this order. Catalogues installed on the system stay out of the results.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("a")) + QLatin1Char(':')
                                               + root.filePath(QStringLiteral("b"))));
    for (const QString &entry : entries) {
        // "a/de_CH=corrupt" splits into the place "a/de_CH" and the content "corrupt".
        const QString where = entry.section(QLatin1Char('='), 0, 0);
        QString content = entry.section(QLatin1Char('='), 1);
        // Without "=" the content follows from the first two letters of the name, so "a/de-CH"
        // gets the German catalogue.
        if (content.isEmpty()) {
            content = where.section(QLatin1Char('/'), 1).left(2);
        }
        // For "a/de_CH" this is "<root>/a/locale/de_CH/LC_MESSAGES".
        const QString dir = root.filePath(where.section(QLatin1Char('/'), 0, 0) + QLatin1String("/locale/")
                                          + where.section(QLatin1Char('/'), 1) + QLatin1String("/LC_MESSAGES"));
        const QString file = dir + QLatin1String("/hardel5_qt.qm");
        if (!root.mkpath(dir)) {
            return false;
        }
        if (content == QLatin1String("corrupt")) {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write("not a catalogue\n") < 0) {
                return false;
            }
        } else if (content == QLatin1String("locked")) {
            const QString shipped = QLatin1String(HARDEL_SHARE_BUILD_DIR "/locale/%1/LC_MESSAGES/hardel5_qt.qm");
            // The permissions go last, after the copy has been written. The neighbour is French so
            // that loading it by mistake would show in the text.
            if (!QFile::copy(shipped.arg(QLatin1String("de")), file)
                || !QFile::copy(shipped.arg(QLatin1String("fr")), dir + QLatin1String("/hardel5_qt"))
                || !QFile::setPermissions(file, QFileDevice::Permissions())) {
                return false;
            }
            // A file without any permission that can still be read means the process is
            // privileged. candidates() then skips the row, because the locked catalogue would be
            // loaded like any other.
            m_permissionsIgnored = m_permissionsIgnored || QFileInfo(file).isReadable();
        } else if (!QFile::copy(QLatin1String(HARDEL_SHARE_BUILD_DIR "/locale/") + content
                                    + QLatin1String("/LC_MESSAGES/hardel5_qt.qm"),
                                file)) {
            return false;
        }
    }
    return true;
}

void TestCatalogueLoading::candidates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("text");

    const QString german = QStringLiteral("Speicherlaufwerk");
    const QString french = QStringLiteral("Lecteur de stockage");
    const QString english = QStringLiteral("Storage Drive");
    // Skipping empty parts makes "" an empty list; otherwise it would hold one empty name.
    const auto words = [](const char *text) {
        return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    const auto row = [&](const char *name, const char *locale, const char *present, const char *loaded,
                         const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(locale) << words(present) << words(loaded) << text;
    };

    row("no catalogue", "de_DE", "", "", english);
    row("other languages only", "de_DE", "a/fr a/fr_FR", "", english);
    // All three candidates exist and only the first is loaded; the next two rows take away one
    // candidate each.
    row("locale name first", "de_CH", "a/de_CH a/de-CH a/de", "a/de_CH", german);
    row("BCP 47 name second", "de_CH", "a/de-CH a/de", "a/de-CH", german);
    row("language last", "de_CH", "a/de", "a/de", german);
    // The BCP 47 name of de_DE is plain "de", the same as the language, and the file must still be
    // loaded once only.
    row("BCP 47 name is the language", "de_DE", "a/de", "a/de", german);
    row("unreadable catalogue skipped", "de_CH", "a/de_CH=corrupt a/de", "a/de", german);
    row("no other file instead of an unreadable one", "de_CH", "a/de_CH=locked a/de", "a/de", german);
    // "en" holds French texts here, as real English ones would look the same as no translation.
    // Both catalogues are loaded, and German wins because Qt asks the translator installed last
    // first.
    row("en always, locale over it", "de_DE", "a/en=fr a/de", "a/en a/de", german);
    row("en without a locale catalogue", "de_DE", "a/en=fr", "a/en", french);
    row("locale en tries en once", "en", "a/en=fr", "a/en", french);
    row("en with a country", "en_US", "a/en=fr a/en_US=de", "a/en a/en_US", german);
    row("first data directory wins", "de_DE", "a/de b/de=fr", "a/de", german);
    row("data home before data directories", "de_DE", "home/de=fr a/de", "home/de", french);
}

void TestCatalogueLoading::candidates()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, present);
    QFETCH(QStringList, loaded);
    QFETCH(QString, text);

    // The order matters: files and environment, then the locale, then the application, whose
    // construction reads all of them.
    QVERIFY(makeCatalogues(present));
    if (m_permissionsIgnored) {
        QSKIP("This process reads files whatever their permissions (run it as an ordinary user)");
    }
    // Declared before the application, so it is destroyed after it and the locale stays in force
    // for the application's whole life.
    const FakeSystemLocale systemLocale(locale);
    QCoreApplication app(argc, argv);
    QCOMPARE(QLocale::system().name(), locale);
    QCOMPARE(loadedCatalogues(m_root->path()), loaded);
    QCOMPARE(Hardel::DeviceInterface::typeDescription(Hardel::DeviceInterface::StorageDrive), text);
}

void TestCatalogueLoading::languageChange()
{
    QVERIFY(makeCatalogues({QStringLiteral("a/de"), QStringLiteral("a/fr")}));
    // Optional so that the locale can be exchanged while the application lives.
    std::optional<FakeSystemLocale> systemLocale;
    systemLocale.emplace(QStringLiteral("de_DE"));
    QCoreApplication app(argc, argv);
    const auto description = [] {
        return Hardel::DeviceInterface::typeDescription(Hardel::DeviceInterface::StorageDrive);
    };
    // sendEvent() delivers at once, so the reload has happened when this returns and needs no
    // event loop.
    const auto sendLanguageChange = [&app] {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&app, &event);
    };
    QStringList expected{QStringLiteral("a/de")};
    QCOMPARE(loadedCatalogues(m_root->path()), expected);

    // The language is still the one already loaded, so the event must not add the catalogue a
    // second time.
    sendLanguageChange();
    QCOMPARE(loadedCatalogues(m_root->path()), expected);

    // The locale alone changes nothing until the application hears of it.
    systemLocale.reset();
    systemLocale.emplace(QStringLiteral("fr_FR"));
    QCOMPARE(loadedCatalogues(m_root->path()), expected);
    QCOMPARE(description(), QStringLiteral("Speicherlaufwerk"));

    sendLanguageChange();
    // The German catalogue stays installed; the French one is added after it and is therefore
    // asked first.
    expected << QStringLiteral("a/fr");
    QCOMPARE(loadedCatalogues(m_root->path()), expected);
    QCOMPARE(description(), QStringLiteral("Lecteur de stockage"));

    sendLanguageChange();
    QCOMPARE(loadedCatalogues(m_root->path()), expected);

    // A second change reloads once more, which it would not do with one watcher too many.
    systemLocale.reset();
    // There is no catalogue for de_CH, so the search ends at "de". That file is loaded again
    // although it is already first in the list, because the language in force was French.
    systemLocale.emplace(QStringLiteral("de_CH"));
    sendLanguageChange();
    expected << QStringLiteral("a/de");
    QCOMPARE(loadedCatalogues(m_root->path()), expected);
    QCOMPARE(description(), QStringLiteral("Speicherlaufwerk"));
}

void TestCatalogueLoading::newApplicationLoadsAgain()
{
    QVERIFY(makeCatalogues({QStringLiteral("a/de"), QStringLiteral("a/fr")}));
    std::optional<FakeSystemLocale> systemLocale;
    systemLocale.emplace(QStringLiteral("de_DE"));
    {
        // The block ends the first application, and the translators, being its children, go with
        // it.
        QCoreApplication first(argc, argv);
        QCOMPARE(loadedCatalogues(m_root->path()), QStringList{QStringLiteral("a/de")});
    }
    systemLocale.reset();
    systemLocale.emplace(QStringLiteral("fr_FR"));
    QCoreApplication second(argc, argv);
    // Only the French catalogue: nothing of the first application is left, and the second has
    // loaded its own.
    QCOMPARE(loadedCatalogues(m_root->path()), QStringList{QStringLiteral("a/fr")});
    systemLocale.reset();
    systemLocale.emplace(QStringLiteral("de_DE"));
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&second, &event);
    // One more "a/de" and not two: the event led to a single reload although two applications have
    // been made in this process.
    QCOMPARE(loadedCatalogues(m_root->path()), (QStringList{QStringLiteral("a/fr"), QStringLiteral("a/de")}));
}

// Makes no application object, so each case can prepare environment and locale first and then
// construct its own; Qt allows only one at a time.
QTEST_APPLESS_MAIN(TestCatalogueLoading)
#include "tst_catalogueloading.moc"
