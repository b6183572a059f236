// The library's enumerations and flag sets are known to Qt's type system as soon as the library
// is loaded. Registering them lazily, from the first interface constructed, made threads that
// create their first interfaces at the same time write Qt's type table together, and made a
// flag property read as a plain int or as its own type depending on what had run before.

#include <Hardel/deviceinterface.h>

#include <QtCore/QMetaType>
#include <QtTest/QTest>

class TestTypeRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownByNameAtLoad_data();
    void knownByNameAtLoad();
    void flagSetsConvertToNumbers_data();
    void flagSetsConvertToNumbers();
};

void TestTypeRegistration::knownByNameAtLoad_data()
{
    QTest::addColumn<QByteArray>("name");
    const char *const names[] = {
        "Hardel::ErrorType",
        "Hardel::DeviceInterface::Type",
        "Hardel::StorageDrive::Bus",
        "Hardel::StorageDrive::DriveType",
        "Hardel::StorageVolume::UsageType",
        "Hardel::OpticalDrive::MediumType",
        "Hardel::OpticalDrive::MediumTypes",
        "Hardel::OpticalDisc::ContentType",
        "Hardel::OpticalDisc::ContentTypes",
        "Hardel::OpticalDisc::DiscType",
        "Hardel::Battery::BatteryType",
        "Hardel::Battery::ChargeState",
        "Hardel::Battery::Technology",
        "Hardel::Processor::InstructionSet",
        "Hardel::Processor::InstructionSets",
        "Hardel::NetworkShare::ShareType",
        "Hardel::GenericInterface::PropertyChange",
        "QMap<QString,int>",
    };
    for (const char *name : names)
        QTest::newRow(name) << QByteArray(name);
}

// Looked up by name only: a look-up never registers, so nothing here can mask a missing one.
void TestTypeRegistration::knownByNameAtLoad()
{
    QFETCH(QByteArray, name);
    QVERIFY2(QMetaType::type(name.constData()) != QMetaType::UnknownType, name.constData());
}

void TestTypeRegistration::flagSetsConvertToNumbers_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("medium types") << QByteArrayLiteral("Hardel::OpticalDrive::MediumTypes");
    QTest::newRow("content types") << QByteArrayLiteral("Hardel::OpticalDisc::ContentTypes");
    QTest::newRow("instruction sets") << QByteArrayLiteral("Hardel::Processor::InstructionSets");
}

void TestTypeRegistration::flagSetsConvertToNumbers()
{
    QFETCH(QByteArray, name);
    const int id = QMetaType::type(name.constData());
    QVERIFY(id != QMetaType::UnknownType);
    for (int number : {int(QMetaType::Int), int(QMetaType::UInt), int(QMetaType::LongLong), int(QMetaType::ULongLong)})
        QVERIFY2(QMetaType::hasRegisteredConverterFunction(id, number), QMetaType::typeName(number));
    QVERIFY(QMetaType::hasRegisteredConverterFunction(QMetaType::Int, id));
}

QTEST_GUILESS_MAIN(TestTypeRegistration)
#include "tst_typeregistration.moc"
