/*
 * Checks the Processor interface against the two simulated CPUs of processor.xml: property values
 * and their variant types, the absence of setters and notify signals, and the enumerators behind
 * instructionSets. initTestCase has to name the machine file in the environment before the first
 * Device is made. It also creates the message capture that lives for the whole run, and cleanup
 * compares what that capture took with an empty list. A stray message therefore fails the test
 * function or data row it came from.
 */
#include "messagecapture.h"

#include <Hardel/Device>
#include <Hardel/Processor>

#include <QtTest/QtTest>

#include <limits>

using namespace Hardel;

namespace
{
const QString Cpu0 = QStringLiteral("/org/brunto/hardel/fakehw/cpu0");
const QString Cpu1 = QStringLiteral("/org/brunto/hardel/fakehw/cpu1");
}

class TestProcessor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void properties_data();
    void properties();
    void maxSpeedWidensWithItsSign();
    void instructionSetKeys_data();
    void instructionSetKeys();

private:
    QScopedPointer<TestCommon::MessageCapture> m_warnings;
};

void TestProcessor::initTestCase()
{
    // Created before the first Device, so that loading the machine already runs under the capture.
    m_warnings.reset(new TestCommon::MessageCapture);
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/processor.xml"));
    QVERIFY(Device(Cpu0).is<Processor>());
}

void TestProcessor::cleanup()
{
    // QtTest calls cleanup after each data row too, not just after each function.
    QCOMPARE(m_warnings->take(), QStringList());
}

void TestProcessor::properties_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    using P = Processor;
    QTest::addRow("number") << Cpu1 << QByteArray("number") << QVariant(1);
    QTest::addRow("maxSpeed") << Cpu0 << QByteArray("maxSpeed") << QVariant(qulonglong(2400));
    // The simulated speed is -1, which wraps to 2^64 - 1 in the unsigned property.
    QTest::addRow("maxSpeed -1 is the largest unsigned value")
        << Cpu1 << QByteArray("maxSpeed") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::addRow("canChangeFrequency") << Cpu0 << QByteArray("canChangeFrequency") << QVariant(true);
    QTest::addRow("instructionSets")
        << Cpu0 << QByteArray("instructionSets")
        << QVariant(int(P::IntelMmx | P::IntelSse | P::IntelSse2 | P::IntelSse3));
    QTest::addRow("instructionSets, sse4 and altivec")
        << Cpu1 << QByteArray("instructionSets") << QVariant(int(P::IntelSse41 | P::AltiVec));
}

void TestProcessor::properties()
{
    QFETCH(QString, udi);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);

    Device device(udi);
    Processor *processor = device.as<Processor>();
    QVERIFY(processor);
    // An unknown name gives index -1 and so an invalid property, which the next check catches.
    const QMetaProperty property =
        processor->metaObject()->property(processor->metaObject()->indexOfProperty(name.constData()));
    QVERIFY(property.isValid());
    QVERIFY(!property.isWritable());
    QVERIFY(!property.hasNotifySignal());

    const QVariant read = processor->property(name.constData());
    if (name == "instructionSets") {
        QCOMPARE(read.userType(), qMetaTypeId<Processor::InstructionSets>());
        QCOMPARE(int(read.value<Processor::InstructionSets>()), value.toInt());
        // Predicates compare bit masks through toInt(): the flag variant must convert.
        bool ok = false;
        QCOMPARE(read.toInt(&ok), value.toInt());
        QVERIFY(ok);
    } else {
        QCOMPARE(read, value);
    }
}

void TestProcessor::maxSpeedWidensWithItsSign()
{
    Device device(Cpu1);
    Processor *processor = device.as<Processor>();
    QVERIFY(processor);
    // The getter returns a signed -1 while the property is unsigned and 64 bits wide. Sign
    // extension yields 18446744073709551615; going through an unsigned 32-bit value first would
    // yield 4294967295.
    QCOMPARE(processor->maxSpeed(), -1);
    const QVariant read = processor->property("maxSpeed");
    QCOMPARE(read.userType(), int(QMetaType::ULongLong));
    QCOMPARE(read.toULongLong(), Q_UINT64_C(18446744073709551615));
}

void TestProcessor::instructionSetKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("value");

    QTest::addRow("IntelSse4") << QByteArray("IntelSse4") << 16;
    // IntelSse4 and IntelSse41 are two keys for the value 16, so either spelling must parse.
    QTest::addRow("IntelSse41 names the same bit") << QByteArray("IntelSse41") << 16;
    QTest::addRow("IntelSsse3") << QByteArray("IntelSsse3") << 128;
    QTest::addRow("IntelSse42") << QByteArray("IntelSse42") << 256;
    QTest::addRow("two keys") << QByteArray("IntelSse|IntelSse2") << 6;
    // keysToValue answers -1 as soon as one key is unknown.
    QTest::addRow("no such key") << QByteArray("IntelSse5") << -1;
}

void TestProcessor::instructionSetKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, value);

    const QMetaObject &meta = Processor::staticMetaObject;
    // The flag type is looked up by its plural name; enumName() then gives the singular
    // enumeration it is built from.
    const QMetaEnum flags = meta.enumerator(meta.indexOfEnumerator("InstructionSets"));
    QVERIFY(flags.isValid());
    QVERIFY(flags.isFlag());
    QCOMPARE(QByteArray(flags.enumName()), QByteArray("InstructionSet"));
    QCOMPARE(flags.keysToValue(keys.constData()), value);

    // The plain enumeration is registered too, with the keys in their declared order.
    const QMetaEnum plain = meta.enumerator(meta.indexOfEnumerator("InstructionSet"));
    QVERIFY(plain.isValid());
    QVERIFY(!plain.isFlag());
    QByteArrayList order;
    for (int i = 0; i < plain.keyCount(); ++i) {
        order << plain.key(i);
    }
    // Both keys of the value 16 are listed, since keys are counted by name and not by value.
    const QByteArrayList expected{"NoExtensions", "IntelMmx",   "IntelSse",   "IntelSse2",
                                  "IntelSse3",    "IntelSsse3", "IntelSse4",  "IntelSse41",
                                  "IntelSse42",   "Amd3DNow",   "AltiVec"};
    QCOMPARE(order, expected);
}

QTEST_GUILESS_MAIN(TestProcessor)
#include "tst_processor.moc"
