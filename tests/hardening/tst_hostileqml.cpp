// The Devices element given hostile queries and hostile device look-ups from QML: each query
// selects what it should (nothing when it does not parse), says only the parser's warnings once,
// and follows hot-plug like any other.

#include "hostileinput.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Hardel;
using namespace Hostile;

namespace
{
const QString bat0 = QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT0");
const QString bat1 = QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT1");
const QString syntaxError = QStringLiteral("ERROR from hardel predicate parser: syntax error");

// Builds a left-leaning tree with balanced brackets: depth 2 gives "[[IS Battery OR IS Camera] OR
// IS Camera]". The battery check sits at the innermost level, so a match has to come up through
// every OR.
QString deepQuery(int depth)
{
    return QString(depth, QLatin1Char('[')) + QStringLiteral("IS Battery") + QStringLiteral(" OR IS Camera]").repeated(depth);
}
}

// The engine lives for the whole run while each row gets its own log. Elements made by earlier
// rows stay alive as children of the engine, so they see later hot-plug too.
class TestHostileQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void hostileQueries_data();
    void hostileQueries();
    void hostileLookups_data();
    void hostileLookups();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<WarningLog> m_log;
    QObject *create(const QString &query);
};

void TestHostileQml::initTestCase()
{
    qputenv("HARDEL_FAKEHW", HARDEL_TEST_DATA "/qmldevices.xml");
    m_engine.reset(new QQmlEngine);
    m_engine->addImportPath(QStringLiteral(HARDEL_QML_BUILD_DIR));
}

void TestHostileQml::init()
{
    m_log.reset(new WarningLog);
}

void TestHostileQml::cleanup()
{
    // The log is emptied and dropped before the comparison because a failing QCOMPARE returns at
    // once, which would leave the old log in place when init() builds the next one.
    if (m_log) {
        const QStringList left = m_log->take();
        m_log.reset();
        QCOMPARE(left, QStringList());
    }
}

// The query is set as a property after creation, so quotes, NULs and megabytes of text never pass
// through the QML parser. Returns null when the element cannot be created, which callers must
// check.
QObject *TestHostileQml::create(const QString &query)
{
    QQmlComponent component(m_engine.get());
    component.setData("import org.brunto.hardel 1.0\nDevices {}\n", QUrl());
    QObject *devices = component.create();
    if (!devices) {
        qWarning() << component.errors() << m_engine->importPathList();
        return nullptr;
    }
    // The component dies on return, but the object it made does not; the engine becomes its owner.
    devices->setParent(m_engine.get());
    devices->setProperty("query", query);
    return devices;
}

void TestHostileQml::hostileQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("warnings");

    // Ten reports of bad bytes, where the parser stops reporting them, plus one syntax error
    // because nothing is left to parse.
    QTest::addRow("1 MB of bad bytes") << QString(1 << 20, QLatin1Char('!')) << QStringList() << 11;
    QTest::addRow("100000 open brackets") << QString(100000, QLatin1Char('[')) << QStringList() << 1;
    // The explicit length of 11 keeps both NULs, where a plain C string would end after "IS". Each
    // NUL is reported once and skipped, so the query still selects both batteries.
    QTest::addRow("NUL bytes") << QString::fromLatin1("IS\0Battery\0", 11) << (QStringList{bat0, bat1}) << 2;
    QTest::addRow("1 MB string value") << QStringLiteral("Battery.serial == '") + QString(1 << 20, QLatin1Char('s')) + QLatin1Char('\'')
                                       << QStringList() << 0;
    QTest::addRow("9000 levels deep") << deepQuery(9000) << (QStringList{bat0, bat1}) << 0;
}

void TestHostileQml::hostileQueries()
{
    QFETCH(QString, query);
    QFETCH(QStringList, listed);
    QFETCH(int, warnings);

    QObject *devices = create(query);
    QVERIFY(devices);
    QCOMPARE(devices->property("devices").toStringList(), listed);
    QCOMPARE(devices->property("count").toInt(), listed.size());
    QCOMPARE(devices->property("empty").toBool(), listed.isEmpty());
    // The query is parsed once, for the set every element with this text shares.
    QObject *twin = create(query);
    QVERIFY(twin);
    QCOMPARE(twin->property("count").toInt(), listed.size());
    // Taken only after both elements exist: a second parse for the twin would double the count, 22
    // instead of 11 for the bad bytes.
    const QStringList logged = m_log->take();
    QCOMPARE(logged.size(), warnings);
    // The NUL row warns yet parses, so only rows that list nothing must end with a parser failure.
    if (warnings > 0 && listed.isEmpty()) {
        QVERIFY(logged.last() == syntaxError || logged.last().endsWith(QLatin1String("memory exhausted")));
    }

    // Hot-plug still reaches it.
    QSignalSpy removed(devices, SIGNAL(deviceRemoved(QString)));
    QVERIFY(removed.isValid());
    QMetaObject::invokeMethod(simulatedManager(), "unplug", Q_ARG(QString, bat0));
    QCOMPARE(removed.count(), listed.contains(bat0) ? 1 : 0);
    QCOMPARE(devices->property("count").toInt(), listed.size() - removed.count());
    // Plugging the battery back in also restores the machine for the following rows.
    QMetaObject::invokeMethod(simulatedManager(), "plug", Q_ARG(QString, bat0));
    QCOMPARE(devices->property("count").toInt(), listed.size());
    QCOMPARE(m_log->take(), QStringList());
}

void TestHostileQml::hostileLookups_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("type");

    QTest::addRow("1 MB UDI") << QStringLiteral("/org/brunto/hardel/fakehw/") + QString(1 << 20, QLatin1Char('u')) << QStringLiteral("Battery");
    // A look-up that stopped at the NUL would find the real battery.
    QTest::addRow("UDI with NUL") << bat0 + QChar(0) << QStringLiteral("Battery");
    QTest::addRow("lone surrogate") << bat0 + QChar(0xd800) << QStringLiteral("Battery");
    QTest::addRow("type with NUL") << bat0 << QStringLiteral("Battery") + QChar(0);
    QTest::addRow("1 MB type") << bat0 << QString(1 << 20, QLatin1Char('t'));
    QTest::addRow("type Unknown") << bat0 << QStringLiteral("Unknown");
    QTest::addRow("type Last") << bat0 << QStringLiteral("Last");
    QTest::addRow("empty both") << QString() << QString();
}

void TestHostileQml::hostileLookups()
{
    QFETCH(QString, udi);
    QFETCH(QString, type);

    QObject *devices = create(QStringLiteral("IS Battery"));
    QVERIFY(devices);
    // A non-null marker, never dereferenced: the null checked below can then only have been
    // written by the call.
    QObject *iface = reinterpret_cast<QObject *>(quintptr(1));
    QVERIFY(QMetaObject::invokeMethod(devices, "device", Q_RETURN_ARG(QObject *, iface), Q_ARG(QString, udi), Q_ARG(QString, type)));
    QCOMPARE(iface, nullptr);
    // The element still answers the real thing.
    QVERIFY(QMetaObject::invokeMethod(devices, "device", Q_RETURN_ARG(QObject *, iface), Q_ARG(QString, bat0),
                                      Q_ARG(QString, QStringLiteral("Battery"))));
    QVERIFY(iface);
}

QTEST_GUILESS_MAIN(TestHostileQml)
#include "tst_hostileqml.moc"
