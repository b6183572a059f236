// Every compiled catalogue translates every type description the library asks for, under the
// context, source text and disambiguation the library uses.

#include <QtCore/QTranslator>
#include <QtTest/QTest>

namespace
{
// Looks up every type description in the compiled catalogue of every language the build names, one
// row for each pair. It reads the files through a QTranslator of its own and never calls the
// library, so a failure points at a catalogue and not at the way catalogues are found or loaded.
struct Message {
    const char *source;
    const char *comment;
};

// Kept by hand: a description that is missing here is not tested in any language.
const Message typeDescriptions[] = {
    {"Unknown", "Unknown device type"},
    {"Generic Interface", "Generic Interface device type"},
    {"Processor", "Processor device type"},
    {"Block", "Block device type"},
    {"Storage Access", "Storage Access device type"},
    {"Storage Drive", "Storage Drive device type"},
    {"Optical Drive", "Optical Drive device type"},
    {"Storage Volume", "Storage Volume device type"},
    {"Optical Disc", "Optical Disc device type"},
    {"Camera", "Camera device type"},
    {"Portable Media Player", "Portable Media Player device type"},
    {"Battery", "Battery device type"},
    {"Network Share", "Network Share device type"},
};
}

class TestCatalogueFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void translatesEveryType_data();
    void translatesEveryType();
};

void TestCatalogueFiles::translatesEveryType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("comment");
    // The build passes the languages as one text with commas, so "de,fr" gives two languages and
    // 26 rows.
    const QStringList languages = QStringLiteral(HARDEL_TRANSLATIONS).split(QLatin1Char(','));
    QVERIFY(!languages.isEmpty());
    for (const QString &language : languages) {
        const QString file = QLatin1String(HARDEL_SHARE_BUILD_DIR "/locale/") + language
            + QLatin1String("/LC_MESSAGES/hardel5_qt.qm");
        for (const Message &message : typeDescriptions) {
            QTest::addRow("%s: %s", qPrintable(language), message.source)
                << file << QByteArray(message.source) << QByteArray(message.comment);
        }
    }
}

void TestCatalogueFiles::translatesEveryType()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, comment);

    QTranslator translator;
    // Fails for a file that is missing or is no catalogue, and the message then shows its path.
    QVERIFY2(translator.load(file, QString(), QString(), QLatin1String("")), qPrintable(file));
    const QString text = translator.translate("Hardel::DeviceInterface", source.constData(), comment.constData());
    // QTranslator gives an empty text for a message it does not hold.
    QVERIFY2(!text.isEmpty(), "no translation");
    // The result must differ from the source, so an entry that merely copies the English text does
    // not pass.
    QVERIFY2(text != QString::fromLatin1(source), "left in English");
}

QTEST_GUILESS_MAIN(TestCatalogueFiles)
#include "tst_cataloguefiles.moc"
