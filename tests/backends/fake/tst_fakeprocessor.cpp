/*
 * Checks the simulated processor's number, top speed, frequency switch and instruction sets. Rows
 * carry the expected values as plain int and bool columns, with the instruction set flags combined
 * into one int. The test slot loads the machine file anew, makes the interface object from the
 * named device and compares all four readings.
 */
#include <Hardel/Ifaces/processor.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/fakeprocessor.h>

#include <QtTest/QtTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

class TestFakeProcessor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_data();
    void readings();
};

void TestFakeProcessor::readings_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("maxSpeed");
    QTest::addColumn<bool>("canChangeFrequency");
    QTest::addColumn<int>("instructionSets");

    using P = Processor;
    // Absent properties read as 0, false and no flags, not as an error.
    QTest::addRow("no properties") << "bare" << 0 << 0 << false << 0;
    QTest::addRow("three words") << "cpu0" << 3 << 3200 << true
                                 << int(P::IntelMmx | P::IntelSse | P::IntelSse2);
    // Pieces are not trimmed, so a word with a blank before it matches nothing and only the MMX
    // flag is left.
    QTest::addRow("blank after a comma spoils the next word") << "blank" << 0 << 0 << false
                                                              << int(P::IntelMmx);
    QTest::addRow("words are case-sensitive") << "capital" << 0 << 0 << false << 0;
    QTest::addRow("no words for ssse3 and sse42") << "nowords" << 0 << 0 << false << 0;
    QTest::addRow("sse4 is the bit of sse41") << "sse4" << 0 << 0 << false << int(P::IntelSse41);
    // The speed of -1 is passed on as it is, not clamped to 0.
    QTest::addRow("every word, empty pieces ignored, negative speed")
        << "every" << 0 << -1 << false
        << int(P::IntelMmx | P::IntelSse | P::IntelSse2 | P::IntelSse3 | P::IntelSse4 | P::Amd3DNow
               | P::AltiVec);
}

void TestFakeProcessor::readings()
{
    QFETCH(QString, device);
    QFETCH(int, number);
    QFETCH(int, maxSpeed);
    QFETCH(bool, canChangeFrequency);
    QFETCH(int, instructionSets);

    FakeManager manager(nullptr, QStringLiteral(HARDEL_TEST_DATA "/fakeprocessor.xml"));
    FakeDevice *fake = manager.loadedDevice(QStringLiteral("/org/brunto/hardel/fakehw/") + device);
    QVERIFY(fake);
    QObject *object = fake->makeInterfaceObject(DeviceInterface::Processor);
    auto *processor = qobject_cast<Ifaces::Processor *>(object);
    QVERIFY(processor);

    QCOMPARE(processor->number(), number);
    QCOMPARE(processor->maxSpeed(), maxSpeed);
    QCOMPARE(processor->canChangeFrequency(), canChangeFrequency);
    // The whole mask is compared, so an extra flag fails the test just as a lost one does.
    QCOMPARE(int(processor->instructionSets()), instructionSets);
}


QTEST_GUILESS_MAIN(TestFakeProcessor)
#include "tst_fakeprocessor.moc"
