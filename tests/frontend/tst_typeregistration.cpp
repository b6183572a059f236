// The library's enumerations and flag sets are known to Qt's type system as soon as the library
// is loaded. Registering them lazily, from the first interface constructed, made threads that
// create their first interfaces at the same time write Qt's type table together, and made a
// flag property read as a plain int or as its own type depending on what had run before.

#include <Hardel/Battery>
#include <Hardel/Block>
#include <Hardel/Camera>
#include <Hardel/GenericInterface>
#include <Hardel/NetworkShare>
#include <Hardel/OpticalDisc>
#include <Hardel/OpticalDrive>
#include <Hardel/PortableMediaPlayer>
#include <Hardel/Processor>
#include <Hardel/StorageAccess>
#include <Hardel/StorageDrive>
#include <Hardel/StorageVolume>
#include <Hardel/errortype.h>

#include <QtCore/QMetaEnum>
#include <QtCore/QMetaType>
#include <QtCore/QSet>
#include <QtTest/QTest>

namespace
{
// The library's registration list, as a table: every enumeration and flag set of the typed
// interfaces and of the namespace, and the types the signals carry.
const char *const registered[] = {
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
}

class TestTypeRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownByNameAtLoad_data();
    void knownByNameAtLoad();
    void flagSetsConvertToNumbers_data();
    void flagSetsConvertToNumbers();
    void everyEnumerationIsListed();
};

void TestTypeRegistration::knownByNameAtLoad_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const char *name : registered)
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

// An enumeration added to an interface and left out of the list would read as a plain int.
void TestTypeRegistration::everyEnumerationIsListed()
{
    const QMetaObject *const scopes[] = {
        &Hardel::staticMetaObject,
        &Hardel::DeviceInterface::staticMetaObject,
        &Hardel::GenericInterface::staticMetaObject,
        &Hardel::Processor::staticMetaObject,
        &Hardel::Block::staticMetaObject,
        &Hardel::StorageAccess::staticMetaObject,
        &Hardel::StorageDrive::staticMetaObject,
        &Hardel::OpticalDrive::staticMetaObject,
        &Hardel::StorageVolume::staticMetaObject,
        &Hardel::OpticalDisc::staticMetaObject,
        &Hardel::Camera::staticMetaObject,
        &Hardel::PortableMediaPlayer::staticMetaObject,
        &Hardel::Battery::staticMetaObject,
        &Hardel::NetworkShare::staticMetaObject,
    };
    QSet<QByteArray> declared;
    for (const QMetaObject *scope : scopes) {
        for (int i = scope->enumeratorOffset(); i < scope->enumeratorCount(); ++i) {
            const QMetaEnum e = scope->enumerator(i);
            declared.insert(QByteArray(e.scope()) + "::" + e.name());
        }
    }
    QSet<QByteArray> listed;
    for (const char *name : registered)
        listed.insert(QByteArray(name));
    listed.remove("QMap<QString,int>");
    QCOMPARE(declared, listed);
}

QTEST_GUILESS_MAIN(TestTypeRegistration)
#include "tst_typeregistration.moc"
