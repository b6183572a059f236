// Query texts and trees written to hurt: long runs of bytes that start no token, huge texts and
// very deep trees, parsed, printed and matched against a real machine.

#include "hostileinput.h"

#include <Hardel/Device>
#include <Hardel/Predicate>

#include <QtTest/QTest>

using namespace Hardel;
using namespace Hostile;

Q_DECLARE_METATYPE(Hardel::Predicate)

namespace
{
const QString battery = QStringLiteral("/org/brunto/hardel/fakehw/battery");

QString unrecognized(const QString &token, const QString &text)
{
    return QStringLiteral("ERROR from hardel predicate parser: unrecognized token '%1' in predicate '%2'\n").arg(token, text);
}

QStringList udisOf(const QList<Device> &devices)
{
    QStringList udis;
    for (const Device &device : devices) {
        udis.append(device.udi());
    }
    return udis;
}
}

class TestHostilePredicate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void badBytesAreReportedAFewTimes_data();
    void badBytesAreReportedAFewTimes();
    void everyBytePair();
    void hostileQueries_data();
    void hostileQueries();
    void longChainBuiltInCode();
    void namesWithNul_data();
    void namesWithNul();

private:
    QScopedPointer<WarningLog> m_log;
};

void TestHostilePredicate::initTestCase()
{
    qputenv("HARDEL_FAKEHW", HARDEL_TEST_DATA "/fake-tree.xml");
}

void TestHostilePredicate::init()
{
    m_log.reset(new WarningLog);
}

void TestHostilePredicate::cleanup()
{
    if (m_log) {
        const QStringList left = m_log->take();
        m_log.reset();
        QCOMPARE(left, QStringList());
    }
}

void TestHostilePredicate::badBytesAreReportedAFewTimes_data()
{
    QTest::addColumn<QString>("junk");

    QTest::addRow("one bad byte") << QStringLiteral("!");
    QTest::addRow("ten bad bytes") << QString(10, QLatin1Char('!'));
    QTest::addRow("twenty bad bytes") << QString(20, QLatin1Char('!'));
    QTest::addRow("1 MB of bad bytes") << QString(1 << 20, QLatin1Char('!'));
    QTest::addRow("1 MB of carriage returns") << QString(1 << 20, QLatin1Char('\r'));
}

void TestHostilePredicate::badBytesAreReportedAFewTimes()
{
    QFETCH(QString, junk);

    // Every report quotes the whole text: one per bad byte would log the text a million times.
    const QString text = QStringLiteral("IS Battery ") + junk;
    const Predicate p = Predicate::fromString(text);
    QStringList expected;
    for (int i = 0; i < qMin(junk.size(), 10); ++i) {
        expected.append(unrecognized(junk.left(1), text));
    }
    QCOMPARE(m_log->take(), expected);
    // The bytes are skipped, reported or not.
    QVERIFY(p.isValid());
    QCOMPARE(p.toString(), QStringLiteral("IS Battery"));
}

void TestHostilePredicate::everyBytePair()
{
    // A table-driven scanner can go wrong on one particular byte sequence only (a NUL followed
    // by byte 255 read past the end of flex's compressed fast tables): try every pair of bytes,
    // alone and inside a string, whose bytes must come back unchanged.
    int wrong = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char pair[2] = {char(first), char(second)};
            const QString bytes = QString::fromLatin1(pair, 2);
            Predicate::fromString(bytes);
            if (bytes.contains(QLatin1Char('\'')) || bytes.contains(QLatin1Char('\\'))) {
                continue;
            }
            const Predicate p = Predicate::fromString(QStringLiteral("Battery.vendor == '") + bytes + QLatin1Char('\''));
            if (!p.isValid() || p.matchingValue() != QVariant(bytes)) {
                ++wrong;
            }
        }
    }
    m_log->take(); // the pairs alone are mostly bytes that start no token
    QCOMPARE(wrong, 0);
}

void TestHostilePredicate::hostileQueries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("warnings");

    const QString syntaxError = QStringLiteral("ERROR from hardel predicate parser: syntax error");
    const QString memoryExhausted = QStringLiteral("ERROR from hardel predicate parser: memory exhausted");

    QTest::addRow("1 MB string value") << QStringLiteral("Battery.serial == '") + QString(1 << 20, QLatin1Char('s')) + QLatin1Char('\'')
                                       << QStringList() << QStringList();
    QTest::addRow("1 MB property name") << QStringLiteral("Battery.p") + QString(1 << 20, QLatin1Char('p')) + QStringLiteral(" == 1")
                                        << QStringList() << QStringList();
    QTest::addRow("1 MB of a repeated atom") << QStringLiteral("IS Battery ").repeated(100000)
                                             << QStringList() << QStringList{syntaxError};
    QTest::addRow("100000 open brackets") << QString(100000, QLatin1Char('[')) << QStringList()
                                          << QStringList{memoryExhausted};
    QTest::addRow("100000 closing brackets") << QStringLiteral("IS Battery") + QString(100000, QLatin1Char(']'))
                                             << QStringList() << QStringList{syntaxError};
    QStringList items;
    for (int i = 0; i < 4000; ++i) {
        items.append(QStringLiteral("'item%1'").arg(i));
    }
    QTest::addRow("4000-item list") << QStringLiteral("Battery.serial == {") + items.join(QLatin1Char(',')) + QLatin1Char('}')
                                    << QStringList() << QStringList();

    // Nine thousand levels, matched against every device: one of them is a battery.
    QString deep(9000, QLatin1Char('['));
    deep += QStringLiteral("IS Battery") + QStringLiteral(" OR IS Camera]").repeated(9000);
    QTest::addRow("9000 levels deep") << deep << QStringList{battery} << QStringList();
}

void TestHostilePredicate::hostileQueries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, warnings);

    QCOMPARE(udisOf(Device::listFromQuery(text)), listed);
    QCOMPARE(m_log->take(), warnings);

    // What parses prints, and the print parses back to the same text (lists reverse on every
    // parse, so twice).
    const Predicate p = Predicate::fromString(text);
    m_log->take();
    if (p.isValid()) {
        const QString printed = p.toString();
        QCOMPARE(Predicate::fromString(Predicate::fromString(printed).toString()).toString(), printed);
        QCOMPARE(udisOf(Device::listFromQuery(Predicate::fromString(printed))), listed);
    }
}

void TestHostilePredicate::longChainBuiltInCode()
{
    // An application may fold many checks into one predicate; the tree is as deep as the
    // number of checks, and nothing that walks it may need a stack frame per level.
    const int length = 200000;
    Predicate p(DeviceInterface::Camera);
    for (int i = 0; i < length; ++i) {
        p |= Predicate(DeviceInterface::Processor, QStringLiteral("number"), i);
    }
    p |= Predicate(DeviceInterface::Battery);
    QCOMPARE(p.usedTypes(), (QSet<DeviceInterface::Type>{DeviceInterface::Camera, DeviceInterface::Processor, DeviceInterface::Battery}));
    QStringList matched = udisOf(Device::listFromQuery(p));
    matched.sort();
    // fake-tree.xml has one battery and one processor, whose number is not set (reads 0).
    QCOMPARE(matched, (QStringList{battery, QStringLiteral("/org/brunto/hardel/fakehw/cpu")}));

    const QString printed = p.toString();
    QVERIFY(printed.startsWith(QString(length + 1, QLatin1Char('[')) + QStringLiteral("IS Camera OR Processor.number == 0]")));
    QVERIFY(printed.endsWith(QStringLiteral(" OR IS Battery]")));

    Predicate copy = p;
    copy = copy.firstOperand();
    QCOMPARE(copy.secondOperand().matchingValue(), QVariant(length - 1));
}

void TestHostilePredicate::namesWithNul_data()
{
    QTest::addColumn<Predicate>("plain");
    QTest::addColumn<Predicate>("withNul");

    // Qt looks names up as C strings; a NUL must not cut a name down to a shorter, real one.
    const QString nul(1, QChar(0));
    const QString state = QStringLiteral("chargeState");
    const QString noCharge = QStringLiteral("NoCharge");
    const QString battery = QStringLiteral("Battery");
    const QString stateWithNul = state + nul + QLatin1Char('x');
    const QString noChargeWithNul = noCharge + nul + QLatin1Char('x');
    const QString batteryWithNul = battery + nul;
    QTest::addRow("interface name") << Predicate(battery) << Predicate(batteryWithNul);
    QTest::addRow("property name") << Predicate(DeviceInterface::Battery, state, noCharge)
                                   << Predicate(DeviceInterface::Battery, stateWithNul, noCharge);
    QTest::addRow("enumeration key") << Predicate(DeviceInterface::Battery, state, noCharge)
                                     << Predicate(DeviceInterface::Battery, state, noChargeWithNul);
}

void TestHostilePredicate::namesWithNul()
{
    QFETCH(Predicate, plain);
    QFETCH(Predicate, withNul);

    const Device device(battery);
    QVERIFY(plain.matches(device));
    QVERIFY(!withNul.matches(device));
    QCOMPARE(int(DeviceInterface::stringToType(QStringLiteral("Battery") + QChar(0))), -1);
}

QTEST_GUILESS_MAIN(TestHostilePredicate)
#include "tst_hostilepredicate.moc"
