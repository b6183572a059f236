// The Devices element as QML code sees it: a real engine loads the plug-in through
// `import org.brunto.hardel 1.0`, and hot-plug is driven through the simulated manager.

#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/SimulatedMachine>

#include "messagecapture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <dlfcn.h>

#include <memory>

using namespace Hardel;

namespace
{
// UDIs of the five devices on the test machine. An element with an empty query is expected to list
// them sorted by UDI: bat0, bat1, computer, disk, volume.
const QString computer = QStringLiteral("/org/brunto/hardel/fakehw/computer");
const QString bat0 = QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT0");
const QString bat1 = QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT1");
const QString disk = QStringLiteral("/org/brunto/hardel/fakehw/storage_serial_HD1");
const QString volume = QStringLiteral("/org/brunto/hardel/fakehw/volume_uuid_root");

// Warnings and criticals seen while a test runs; the test fails on any it did not expect.
std::unique_ptr<TestCommon::MessageCapture> s_warnings;

// The meta-object of the element class itself, below whatever the engine wraps around it.
const QMetaObject *devicesMetaObject(const QObject *object)
{
    // An element that declares QML properties gets a meta-object of its own on top of the C++ one,
    // so the search climbs the superclasses. It goes by class name because the class lives in the
    // plug-in. Null means the object is no Devices element, which exampleLoads() uses to pick one
    // out among other objects.
    for (const QMetaObject *mo = object->metaObject(); mo; mo = mo->superClass()) {
        if (qstrcmp(mo->className(), "Hardel::Devices") == 0)
            return mo;
    }
    return nullptr;
}

// Every signal of an element in emission order, with its arguments: "countChanged(2)".
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // The target must be a Devices element, as its meta-object is used without a null check.
    // Starting at methodOffset() leaves out inherited signals such as destroyed(), and change
    // signals of properties declared in QML, such as seenChanged(), belong to a meta-object
    // further down.
    explicit SignalLog(QObject *target)
    {
        const QMetaObject *mo = devicesMetaObject(target);
        const QMetaMethod record = staticMetaObject.method(staticMetaObject.indexOfSlot("record()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod signal = mo->method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            // Two records are kept: the spy holds the arguments of one signal, and record() notes
            // the order across the signals. The spies are keyed by bare name, so this works as
            // long as no two signals of the class share a name.
            m_spies.insert(QString::fromLatin1(signal.name()), std::make_shared<QSignalSpy>(target, signal));
            connect(target, signal, this, record);
        }
    }

    bool isValid() const
    {
        // Six is the number of signals that elementMetaObject() lists for the class. A signal
        // added there needs a new number here, or the tests that use a log will stop at this
        // check.
        if (m_spies.count() != 6)
            return false;
        for (const auto &spy : m_spies) {
            if (!spy->isValid())
                return false;
        }
        return true;
    }

    // The signals since the last call.
    QStringList take()
    {
        QStringList entries;
        // Counts how many emissions of each name have been read so far, starting at 0. If the
        // names are emptyChanged, countChanged, devicesChanged, emptyChanged, the last one reads
        // entry 1 of its spy, which is the argument of the second emission.
        QHash<QString, int> next;
        for (const QString &name : qAsConst(m_names)) {
            const QList<QVariant> args = m_spies.value(name)->at(next[name]++);
            QStringList texts;
            for (const QVariant &arg : args) {
                // QVariant::toString() gives no usable text for a list of several strings, so
                // lists are written out in the format of list() below.
                if (arg.userType() == QMetaType::QStringList)
                    texts.append(QLatin1Char('[') + arg.toStringList().join(QLatin1Char(',')) + QLatin1Char(']'));
                else
                    texts.append(arg.toString());
            }
            entries.append(name + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')'));
        }
        // Names and spies have to be emptied together, because the next call again pairs the first
        // occurrence of a name with entry 0.
        m_names.clear();
        for (const auto &spy : qAsConst(m_spies))
            spy->clear();
        return entries;
    }

private Q_SLOTS:
    // sender() and senderSignalIndex() are valid just while a slot runs through a direct
    // connection, so the name is looked up here and not later in take(). The index counts from the
    // start of the sender's full meta-object, so it needs no offset.
    void record() { m_names.append(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name())); }

private:
    QHash<QString, std::shared_ptr<QSignalSpy>> m_spies;
    QStringList m_names;
};

// Must write a list exactly as SignalLog::take() does, since expected entries are compared as
// text.
QString list(const QStringList &udis)
{
    return QLatin1Char('[') + udis.join(QLatin1Char(',')) + QLatin1Char(']');
}
}

// The simulated machine lasts for the whole run, while each test gets a new engine from init(). A
// test that unplugs a device or changes one must therefore restore it. The scope guards do so even
// when a failing check returns early.
class TestDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pluginIsLoadedFromImportDirectory();
    void pluginMetaData();
    void elementMetaObject();
    void attachSignals_data();
    void attachSignals();
    void sharedSetFollowsHotplug();
    void setIsNotReevaluatedAfterPropertyChange();
    void emptyQueryIsSnapshot();
    void unparsableQueryStaysEmpty_data();
    void unparsableQueryStaysEmpty();
    void deviceInterface_data();
    void deviceInterface();
    void deviceInterfaceStaysWithDevice();
    void exampleLoads();

private:
    std::unique_ptr<QObject> create(const QString &body);
    QObject *manager() const;
    void unplug(const QString &udi);
    void plug(const QString &udi);
    bool setDeviceProperty(const QString &udi, const QString &key, const QVariant &value);
    QStringList takeWarnings();

    // Directory holding org/brunto/hardel, taken from HARDEL_TEST_QML_IMPORT_DIR or else from the
    // build tree. The plug-in tests build the library's expected path from it.
    QString m_importDir;
    std::unique_ptr<QQmlEngine> m_engine;
};

void TestDevices::initTestCase()
{
    // One machine for the whole run: the calling thread reads it once, on first use.
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/qmldevices.xml"));
    QVERIFY(manager());
    // Makes sure that the test machine was loaded; later expectations such as countChanged(5) rest
    // on this number.
    QCOMPARE(Device::allDevices().count(), 5);

    // Run against an installed module when asked to, otherwise against the build tree.
    m_importDir = qEnvironmentVariable("HARDEL_TEST_QML_IMPORT_DIR");
    if (m_importDir.isEmpty())
        m_importDir = QStringLiteral(HARDEL_QML_BUILD_DIR);
    // Stops the run here with the directory in the message, instead of letting each test fail on
    // its import.
    QVERIFY2(QFileInfo::exists(m_importDir + QStringLiteral("/org/brunto/hardel/qmldir")), qPrintable(m_importDir));

    // The capture exists from here on. init(), cleanup() and takeWarnings() use it without a null
    // check, so it has to be in place before the first test.
    s_warnings.reset(new TestCommon::MessageCapture);
}

void TestDevices::init()
{
    s_warnings->clear();
    m_engine = std::make_unique<QQmlEngine>();
    // When the variable names an installed module, the directory is not added: the engine must
    // find the module through its own import paths. pluginIsLoadedFromImportDirectory() then shows
    // whether it picked the library from that directory.
    if (qEnvironmentVariableIsEmpty("HARDEL_TEST_QML_IMPORT_DIR"))
        m_engine->addImportPath(m_importDir);
}

void TestDevices::cleanup()
{
    // The engine goes first, so warnings raised by its destruction are still counted. Elements
    // held in a test's local variables are gone by now, as cleanup() runs after the test function
    // has returned.
    m_engine.reset();
    const QStringList warnings = takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

std::unique_ptr<QObject> TestDevices::create(const QString &body)
{
    QQmlComponent component(m_engine.get());
    // The two imports are put in front of the body, so line numbers in QML errors are two higher
    // than in the text passed in. The body must hold a single root object.
    component.setData(QStringLiteral("import QtQml 2.15\nimport org.brunto.hardel 1.0\n").toUtf8() + body.toUtf8(),
                      QUrl(QStringLiteral("inline.qml")));
    std::unique_ptr<QObject> object(component.create());
    // On failure the caller gets null and the reason goes out as a warning. The capture picks it
    // up, so cleanup() reports it as well. On success the caller owns the object and has to
    // release it before the engine.
    if (!object) {
        qWarning().noquote() << component.errorString();
        qWarning() << "import paths:" << m_engine->importPathList();
    }
    return object;
}

QObject *TestDevices::manager() const
{
    return SimulatedMachine().manager();
}

void TestDevices::unplug(const QString &udi)
{
    // Called by name through the meta-object system. Within one thread this is a direct call, so
    // the tests look at the elements right afterwards without running an event loop.
    QVERIFY(QMetaObject::invokeMethod(manager(), "unplug", Q_ARG(QString, udi)));
}

void TestDevices::plug(const QString &udi)
{
    QVERIFY(QMetaObject::invokeMethod(manager(), "plug", Q_ARG(QString, udi)));
}

bool TestDevices::setDeviceProperty(const QString &udi, const QString &key, const QVariant &value)
{
    // Reaches into the simulated backend, because the value has to change underneath the element.
    // The result is false when the manager is of another type, when it returns no device for the
    // UDI, or when the device refuses the value.
    auto *fake = qobject_cast<Backends::Fake::FakeManager *>(manager());
    Backends::Fake::FakeDevice *device = fake ? fake->loadedDevice(udi) : nullptr;
    return device && device->setProperty(key, value);
}

QStringList TestDevices::takeWarnings()
{
    // A test that expects warnings takes them here before it ends; what remains makes cleanup()
    // fail.
    const QStringList warnings = s_warnings->take();
    return warnings;
}

void TestDevices::pluginIsLoadedFromImportDirectory()
{
    const auto devices = create(QStringLiteral("Devices {}"));
    QVERIFY(devices);
    Dl_info info;
    // The class's static meta-object is data inside the library that defines it, so its address
    // tells which file was loaded. A null pointer, for an object that is no Devices element, makes
    // dladdr() return 0 and the check fail.
    QVERIFY(dladdr(devicesMetaObject(devices.get()), &info) != 0);
    const QString expected = m_importDir + QStringLiteral("/org/brunto/hardel/libhardelextensionplugin.so");
    // Canonical paths on both sides resolve symbolic links and relative parts, so two spellings of
    // the same file compare equal.
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath(),
             QFileInfo(expected).canonicalFilePath());
}

void TestDevices::pluginMetaData()
{
    QPluginLoader loader(m_importDir + QStringLiteral("/org/brunto/hardel/libhardelextensionplugin.so"));
    // The metadata can be read without loading the library; instance() below is what loads it and
    // creates the plug-in object.
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QLatin1String("IID")).toString(), QStringLiteral("org.brunto.hardel"));
    QCOMPARE(metaData.value(QLatin1String("className")).toString(), QStringLiteral("HardelExtensionPlugin"));
    QVERIFY(metaData.value(QLatin1String("MetaData")).toObject().isEmpty());

    QObject *plugin = loader.instance();
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    const QMetaObject *mo = plugin->metaObject();
    QCOMPARE(mo->className(), "HardelExtensionPlugin");
    // A count equal to its offset means that the class adds nothing of its own to what it
    // inherits. The same holds for the two checks that follow.
    QCOMPARE(mo->methodCount(), mo->methodOffset());
    QCOMPARE(mo->propertyCount(), mo->propertyOffset());
    QCOMPARE(mo->enumeratorCount(), mo->enumeratorOffset());
}

void TestDevices::elementMetaObject()
{
    const auto devices = create(QStringLiteral("Devices {}"));
    QVERIFY(devices);
    const QMetaObject *mo = devicesMetaObject(devices.get());
    QVERIFY(mo);
    // Compared by address, so a class inserted between the element and QObject would fail here.
    QCOMPARE(mo->superClass(), &QObject::staticMetaObject);

    // The order of the rows matters: row i is compared with the class's own method i. The
    // meta-object compiler puts signals before slots and keeps the order of declaration within
    // both groups, so reordering declarations in the class breaks this test too.
    const struct {
        QMetaMethod::MethodType type;
        QMetaMethod::Access access;
        const char *signature;
        const char *returnType;
        QList<QByteArray> names;
    } methods[] = {
        {QMetaMethod::Signal, QMetaMethod::Public, "deviceAdded(QString)", "void", {"udi"}},
        {QMetaMethod::Signal, QMetaMethod::Public, "deviceRemoved(QString)", "void", {"udi"}},
        {QMetaMethod::Signal, QMetaMethod::Public, "countChanged(int)", "void", {"count"}},
        {QMetaMethod::Signal, QMetaMethod::Public, "devicesChanged(QStringList)", "void", {"devices"}},
        {QMetaMethod::Signal, QMetaMethod::Public, "queryChanged(QString)", "void", {"query"}},
        {QMetaMethod::Signal, QMetaMethod::Public, "emptyChanged(bool)", "void", {"empty"}},
        {QMetaMethod::Slot, QMetaMethod::Public, "device(QString,QString)", "QObject*", {"udi", "type"}},
        {QMetaMethod::Slot, QMetaMethod::Private, "addDevice(QString)", "void", {"udi"}},
        {QMetaMethod::Slot, QMetaMethod::Private, "removeDevice(QString)", "void", {"udi"}},
        {QMetaMethod::Slot, QMetaMethod::Private, "initialize()", "void", {}},
        {QMetaMethod::Slot, QMetaMethod::Private, "reset()", "void", {}},
    };
    // Checked before the loop, so that an added or dropped method is caught and the loop reads no
    // index past the table. A default argument on a slot would also raise the count, since it
    // creates a second entry for the shorter signature.
    QCOMPARE(mo->methodCount() - mo->methodOffset(), int(std::size(methods)));
    for (size_t i = 0; i < std::size(methods); ++i) {
        const QMetaMethod method = mo->method(mo->methodOffset() + int(i));
        QCOMPARE(method.methodSignature(), QByteArray(methods[i].signature));
        QCOMPARE(method.methodType(), methods[i].type);
        QCOMPARE(method.access(), methods[i].access);
        QCOMPARE(method.typeName(), methods[i].returnType);
        QCOMPARE(method.parameterNames(), methods[i].names);
    }

    // The rows follow the order in which the class declares its properties. "valid" has no signal
    // of its own: it shares queryChanged with "query", so bindings on it are evaluated again when
    // the query changes.
    const struct {
        const char *name;
        const char *type;
        bool writable;
        const char *notify;
        int revision; // 1: only in version 1.1 of the module
    } properties[] = {
        {"query", "QString", true, "queryChanged", 0},
        {"count", "int", false, "countChanged", 0},
        {"empty", "bool", false, "emptyChanged", 0},
        {"devices", "QStringList", false, "devicesChanged", 0},
        {"valid", "bool", false, "queryChanged", 1},
    };
    QCOMPARE(mo->propertyCount() - mo->propertyOffset(), int(std::size(properties)));
    for (size_t i = 0; i < std::size(properties); ++i) {
        const QMetaProperty property = mo->property(mo->propertyOffset() + int(i));
        QCOMPARE(property.name(), properties[i].name);
        QCOMPARE(property.typeName(), properties[i].type);
        QVERIFY(property.isReadable());
        QCOMPARE(property.isWritable(), properties[i].writable);
        QVERIFY(property.isDesignable() && property.isScriptable() && property.isStored());
        QVERIFY(property.hasNotifySignal());
        QCOMPARE(property.notifySignal().name(), QByteArray(properties[i].notify));
        QCOMPARE(property.revision(), properties[i].revision);
    }
}

void TestDevices::attachSignals_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    // The entries are compared as one exact sequence. Emptiness is announced first, then the count
    // and the list, and the query comes last, so a handler of queryChanged already sees the new
    // set.
    QTest::addColumn<QStringList>("expected");

    const QString batteries = list({bat0, bat1});
    const QString all = list({bat0, bat1, computer, disk, volume});

    // "set:TEXT" writes the query, "read:NAME" reads a property; "before" is set first, unlogged.
    QTest::addRow("new query, matches") << QString() << QStringLiteral("set:IS Battery")
                                        << QStringList{QStringLiteral("emptyChanged(false)"), QStringLiteral("countChanged(2)"),
                                                       QStringLiteral("devicesChanged(") + batteries + QLatin1Char(')'),
                                                       QStringLiteral("queryChanged(IS Battery)")};
    // The element stays at 0 devices, so none of the set's properties has changed and just the
    // query is announced.
    QTest::addRow("new query, nothing matches")
        << QString() << QStringLiteral("set:IS Camera") << QStringList{QStringLiteral("queryChanged(IS Camera)")};
    // A change of query passes through the empty state: the old set is let go and announced as 0
    // devices, then the new one arrives with 3. The volume is expected ahead of the batteries, so
    // a combined query does not list in UDI order.
    QTest::addRow("re-query while attached")
        << QStringLiteral("IS Battery") << QStringLiteral("set:[IS Battery OR IS StorageAccess]")
        << QStringList{QStringLiteral("emptyChanged(true)"), QStringLiteral("countChanged(0)"), QStringLiteral("devicesChanged([])"),
                       QStringLiteral("emptyChanged(false)"), QStringLiteral("countChanged(3)"),
                       QStringLiteral("devicesChanged(") + list({volume, bat0, bat1}) + QLatin1Char(')'),
                       QStringLiteral("queryChanged([IS Battery OR IS StorageAccess])")};
    // Here the sequence stops after the drop to empty, because the new set adds no devices to
    // announce.
    QTest::addRow("re-query to nothing")
        << QStringLiteral("IS Battery") << QStringLiteral("set:IS Camera")
        << QStringList{QStringLiteral("emptyChanged(true)"), QStringLiteral("countChanged(0)"), QStringLiteral("devicesChanged([])"),
                       QStringLiteral("queryChanged(IS Camera)")};
    QTest::addRow("same query again") << QStringLiteral("IS Battery") << QStringLiteral("set:IS Battery") << QStringList();
    // A new element already has the empty text as its query, so this write changes nothing and
    // does not attach the element either: no countChanged(5) follows.
    QTest::addRow("empty query on a new element") << QString() << QStringLiteral("set:") << QStringList();
    // A read attaches without announcing the property it returns (a binding would loop on it).
    QTest::addRow("first read of count attaches")
        << QString() << QStringLiteral("read:count")
        << QStringList{QStringLiteral("emptyChanged(false)"), QStringLiteral("devicesChanged(") + all + QLatin1Char(')')};
    QTest::addRow("first read of empty attaches")
        << QString() << QStringLiteral("read:empty")
        << QStringList{QStringLiteral("countChanged(5)"), QStringLiteral("devicesChanged(") + all + QLatin1Char(')')};
    QTest::addRow("first read of devices attaches")
        << QString() << QStringLiteral("read:devices")
        << QStringList{QStringLiteral("emptyChanged(false)"), QStringLiteral("countChanged(5)")};
    // The query is known without a set behind it. sharedSetFollowsHotplug() uses this to inspect
    // its detached element without attaching it.
    QTest::addRow("reading query does not attach") << QString() << QStringLiteral("read:query") << QStringList();
    QTest::addRow("reading an attached element") << QStringLiteral("IS Battery") << QStringLiteral("read:empty") << QStringList();
}

void TestDevices::attachSignals()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);

    const auto devices = create(QStringLiteral("Devices {}"));
    QVERIFY(devices);
    // The rows pass a null string for an element that should stay detached. Writing a query here
    // attaches it before the log exists, so those signals are not recorded.
    if (!before.isNull())
        QVERIFY(devices->setProperty("query", before));

    SignalLog log(devices.get());
    QVERIFY(log.isValid());
    // Takes what follows the first colon: "set:IS Battery" gives "IS Battery", and "set:" gives an
    // empty text.
    const QString argument = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("set:")))
        QVERIFY(devices->setProperty("query", argument));
    else
        devices->property(argument.toLatin1().constData());
    QCOMPARE(log.take(), expected);
}

void TestDevices::sharedSetFollowsHotplug()
{
    // The first two elements have the same query and must behave alike. The third has no query and
    // none of its set properties is read, so it stays unattached and must stay silent throughout.
    const auto root = create(QStringLiteral("QtObject {\n"
                                            "    property QtObject first: Devices { query: \"IS Battery\" }\n"
                                            "    property QtObject second: Devices { query: \"IS Battery\" }\n"
                                            "    property QtObject detached: Devices {}\n"
                                            "}"));
    QVERIFY(root);
    QObject *first = root->property("first").value<QObject *>();
    QObject *second = root->property("second").value<QObject *>();
    QObject *detached = root->property("detached").value<QObject *>();
    QVERIFY(first && second && detached);
    // The logs look at meta-objects and do not read properties; a read of count, for example,
    // would attach the detached element.
    SignalLog firstLog(first), secondLog(second), detachedLog(detached);
    QVERIFY(firstLog.isValid() && secondLog.isValid() && detachedLog.isValid());
    // Puts the batteries back however the test ends, since later tests expect the complete
    // machine.
    auto replug = qScopeGuard([this] {
        plug(bat0);
        plug(bat1);
    });

    // Each step starts from the state that the previous one left. The disk does not match the
    // query, so its steps expect silence. emptyChanged appears just where the set goes from one
    // device to none or back, and deviceAdded or deviceRemoved comes last, once the properties
    // show the new state.
    const struct {
        bool unplug;
        QString udi;
        QStringList expected;
    } steps[] = {
        {true, disk, {}},
        {true, bat1, {QStringLiteral("countChanged(1)"), QStringLiteral("devicesChanged([") + bat0 + QStringLiteral("])"),
                      QStringLiteral("deviceRemoved(") + bat1 + QLatin1Char(')')}},
        {true, bat0, {QStringLiteral("emptyChanged(true)"), QStringLiteral("countChanged(0)"), QStringLiteral("devicesChanged([])"),
                      QStringLiteral("deviceRemoved(") + bat0 + QLatin1Char(')')}},
        {false, bat1, {QStringLiteral("emptyChanged(false)"), QStringLiteral("countChanged(1)"),
                       QStringLiteral("devicesChanged([") + bat1 + QStringLiteral("])"), QStringLiteral("deviceAdded(") + bat1 + QLatin1Char(')')}},
        {false, disk, {}},
        {false, bat0, {QStringLiteral("countChanged(2)"), QStringLiteral("devicesChanged(") + list({bat1, bat0}) + QLatin1Char(')'),
                       QStringLiteral("deviceAdded(") + bat0 + QLatin1Char(')')}},
    };
    for (const auto &step : steps) {
        if (step.unplug)
            unplug(step.udi);
        else
            plug(step.udi);
        const QByteArray what = (step.unplug ? "unplug " : "plug ") + step.udi.toUtf8();
        // take() also clears the log, so a step is compared with its own signals and not with
        // those of earlier steps.
        QVERIFY2(firstLog.take() == step.expected, what.constData());
        QVERIFY2(secondLog.take() == step.expected, what.constData());
        QVERIFY2(detachedLog.take().isEmpty(), what.constData());
    }
    // Devices that come back are appended in order of arrival, so bat1, plugged first, now stands
    // before bat0. The original listing had them the other way round.
    QCOMPARE(first->property("devices").toStringList(), (QStringList{bat1, bat0}));
    QCOMPARE(second->property("count").toInt(), 2);
    QCOMPARE(detached->property("query").toString(), QString());
    QCOMPARE(detachedLog.take(), QStringList());
}

void TestDevices::setIsNotReevaluatedAfterPropertyChange()
{
    // The query compares a value that is computed from the battery's level. bat0 starts at level
    // 40 of 80, which is 50 %, and is the one match.
    const QString query = QStringLiteral("Battery.chargePercent == 50");
    const auto component = QStringLiteral("Devices { query: \"%1\" }");
    auto first = create(component.arg(query));
    QVERIFY(first);
    QCOMPARE(first->property("devices").toStringList(), QStringList{bat0});
    // Plugs the battery in and sets its level back to 40, since other tests expect a chargePercent
    // of 50.
    auto restore = qScopeGuard([this] {
        plug(bat0);
        setDeviceProperty(bat0, QStringLiteral("currentLevel"), 40);
    });

    // 20 of 80 is 25 %: the battery no longer matches, but the set does not look again.
    QVERIFY(setDeviceProperty(bat0, QStringLiteral("currentLevel"), 20));
    // The count is still 1 although a new listing would now find nothing: changes to a device's
    // properties do not update the set.
    QCOMPARE(first->property("count").toInt(), 1);

    // An element with the same text shares the set as it stands; a fresh set would be empty.
    auto second = create(component.arg(query));
    QVERIFY(second);
    QCOMPARE(second->property("devices").toStringList(), QStringList{bat0});
    // Texts are compared exactly: other spacing makes another, freshly listed set.
    auto spaced = create(component.arg(QStringLiteral("Battery.chargePercent ==  50")));
    QVERIFY(spaced);
    QCOMPARE(spaced->property("count").toInt(), 0);

    // Removal still drops it; plugged back, it is checked again and no longer matches.
    SignalLog log(first.get());
    QVERIFY(log.isValid());
    unplug(bat0);
    plug(bat0);
    // Four signals for the removal and none for the return: at 25 % the battery fails the check
    // made when it is plugged in, so no deviceAdded follows.
    QCOMPARE(log.take(), (QStringList{QStringLiteral("emptyChanged(true)"), QStringLiteral("countChanged(0)"),
                                      QStringLiteral("devicesChanged([])"), QStringLiteral("deviceRemoved(") + bat0 + QLatin1Char(')')}));
    // Both elements stand on one set, so the removal seen by the first empties the second as well.
    QCOMPARE(second->property("count").toInt(), 0);

    // Once the last element of the text is gone, the next one gets a set listed anew.
    QVERIFY(setDeviceProperty(bat0, QStringLiteral("currentLevel"), 40));
    first.reset();
    // Letting go of the first element is not enough: the second still holds the shared set, which
    // stays empty.
    QCOMPARE(second->property("count").toInt(), 0);
    // Drops the last user of this text. The element with the extra space is still alive, but it
    // belongs to a different set and does not keep this one.
    second.reset();
    auto third = create(component.arg(query));
    QVERIFY(third);
    QCOMPARE(third->property("devices").toStringList(), QStringList{bat0});
}

void TestDevices::emptyQueryIsSnapshot()
{
    const QStringList all{bat0, bat1, computer, disk, volume};
    auto first = create(QStringLiteral("Devices {}"));
    QVERIFY(first);
    // Reading the list attaches the element and so fixes the moment of the snapshot, which has to
    // come before the unplug.
    QCOMPARE(first->property("devices").toStringList(), all);
    SignalLog log(first.get());
    QVERIFY(log.isValid());
    auto replug = qScopeGuard([this] { plug(disk); });

    unplug(disk);
    // Unlike a set with a query, the one for an empty query does not follow hot-plug: there are no
    // signals, and the count below still includes the missing disk.
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(first->property("count").toInt(), 5);

    // Shares the snapshot taken before the unplug.
    auto second = create(QStringLiteral("Devices { query: \"\"; property int seen: count }"));
    QVERIFY(second);
    // The binding on count attaches the second element while it is being created. It sees 5
    // devices although the machine now has 4, so it did not make a listing of its own.
    QCOMPARE(second->property("seen").toInt(), 5);

    // Both users have to go before the snapshot is dropped. The third element then lists the
    // machine as it is, without the disk.
    first.reset();
    second.reset();
    auto third = create(QStringLiteral("Devices {}"));
    QVERIFY(third);
    QCOMPARE(third->property("devices").toStringList(), (QStringList{bat0, bat1, computer, volume}));
    plug(disk);
    // Additions are not followed either: the disk is back, yet the snapshot keeps its 4 devices.
    QCOMPARE(third->property("count").toInt(), 4);
}

void TestDevices::unparsableQueryStaysEmpty_data()
{
    QTest::addColumn<QString>("query");
    // Tells a text the parser rejects with a warning from one it accepts but that names no known
    // interface. The element must end up empty in both cases.
    QTest::addColumn<bool>("parserWarns");

    QTest::addRow("unknown interface name") << QStringLiteral("IS Batteries") << false;
    QTest::addRow("keyword without name") << QStringLiteral("IS") << true;
    QTest::addRow("unbracketed OR") << QStringLiteral("IS Battery OR IS Block") << true;
    QTest::addRow("single equals sign") << QStringLiteral("Battery.chargePercent = 50") << true;
}

void TestDevices::unparsableQueryStaysEmpty()
{
    QFETCH(QString, query);
    QFETCH(bool, parserWarns);

    // The two bindings read count and empty during creation, so the element first attaches to the
    // empty query and its 5 devices. The query set next must bring it down to 0, which is a
    // stronger check than starting from an empty element.
    auto devices = create(QStringLiteral("Devices { property int seen: count; property bool isEmpty: empty }"));
    QVERIFY(devices);
    QVERIFY(devices->setProperty("query", query));
    // Takes the expected warnings out, so that cleanup() does not fail on them.
    const QStringList warnings = takeWarnings();
    QCOMPARE(!warnings.isEmpty(), parserWarns);
    for (const QString &warning : warnings)
        QVERIFY2(warning.startsWith(QLatin1String("ERROR from hardel predicate parser: ")), qPrintable(warning));

    // Made after the query is set, so the signals of the drop from 5 to 0 are left out and just
    // the replug is watched.
    SignalLog log(devices.get());
    QVERIFY(log.isValid());
    auto replug = qScopeGuard([this] { plug(bat0); });
    // A battery that goes and comes back must not slip into the set, not even for "IS Battery OR
    // IS Block", which names its interface but does not parse.
    unplug(bat0);
    plug(bat0);
    QCOMPARE(log.take(), QStringList());
    // Read through the bindings, which shows that QML was told of the change from 5 devices to
    // none.
    QCOMPARE(devices->property("seen").toInt(), 0);
    QCOMPARE(devices->property("isEmpty").toBool(), true);
    QCOMPARE(devices->property("devices").toStringList(), QStringList());
}

void TestDevices::deviceInterface_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("type");
    // False means that device() must return null. The rows show that type names have to match
    // exactly, including case, and that an absent or empty UDI gives null and no warning, which
    // cleanup() would report.
    QTest::addColumn<bool>("found");

    QTest::addRow("battery") << bat0 << QStringLiteral("Battery") << true;
    QTest::addRow("other battery") << bat1 << QStringLiteral("Battery") << true;
    QTest::addRow("unknown type name") << bat0 << QStringLiteral("Batteries") << false;
    QTest::addRow("type name in other case") << bat0 << QStringLiteral("battery") << false;
    QTest::addRow("empty type name") << bat0 << QString() << false;
    QTest::addRow("Unknown names no interface") << bat0 << QStringLiteral("Unknown") << false;
    QTest::addRow("device without the interface") << disk << QStringLiteral("Battery") << false;
    QTest::addRow("absent device") << QStringLiteral("/org/brunto/hardel/fakehw/none") << QStringLiteral("Battery") << false;
    QTest::addRow("empty UDI") << QString() << QStringLiteral("Battery") << false;
}

void TestDevices::deviceInterface()
{
    QFETCH(QString, udi);
    QFETCH(QString, type);
    QFETCH(bool, found);

    // The call to device() is a binding on udi and type. It first runs with both empty and gives
    // null, then runs again as the test sets each of them. The strict comparison with null tells a
    // null result from undefined.
    auto devices = create(QStringLiteral("Devices {\n"
                                         "    property string udi\n"
                                         "    property string type\n"
                                         "    property var iface: device(udi, type)\n"
                                         "    property bool isNull: iface === null\n"
                                         "    property int percent: iface ? iface.chargePercent : -1\n"
                                         "    property string serial: iface ? iface.serial : \"\"\n"
                                         "    property bool rechargeable: iface ? iface.rechargeable : false\n"
                                         "}"));
    QVERIFY(devices);
    QVERIFY(devices->setProperty("udi", udi));
    QVERIFY(devices->setProperty("type", type));
    QCOMPARE(devices->property("isNull").toBool(), !found);
    if (!found)
        return;

    // The very object the device hands out, with its properties readable from QML.
    QObject *iface = devices->property("iface").value<QObject *>();
    // Compared by address: QML gets the object that the C++ interface hands out, not a copy or a
    // wrapper object.
    QCOMPARE(iface, Device(udi).asDeviceInterface(DeviceInterface::Battery));
    QCOMPARE(iface->metaObject()->className(), "Hardel::Battery");
    QCOMPARE(devices->property("percent").toInt(), iface->property("chargePercent").toInt());
    QCOMPARE(devices->property("serial").toString(), iface->property("serial").toString());
    QCOMPARE(devices->property("rechargeable").toBool(), iface->property("rechargeable").toBool());
    // The comparisons above would also pass if both sides gave the same wrong value, so the known
    // values of one battery are checked as well: level 40 of 80 gives 50.
    if (udi == bat0) {
        QCOMPARE(devices->property("percent").toInt(), 50);
        QCOMPARE(devices->property("serial").toString(), QStringLiteral("BAT0-0001"));
        QCOMPARE(devices->property("rechargeable").toBool(), true);
    }
}

void TestDevices::deviceInterfaceStaysWithDevice()
{
    // A QPointer turns null when its object is deleted, which is how the checks below notice
    // whether the engine has destroyed the interface.
    QPointer<DeviceInterface> battery = Device(bat0).asDeviceInterface(DeviceInterface::Battery);
    QVERIFY(battery);

    // The engine must not take the device's interface into its own hands and collect it.
    auto devices = create(QStringLiteral("Devices {\n"
                                         "    function percent(udi) { return device(udi, \"Battery\").chargePercent }\n"
                                         "}"));
    QVERIFY(devices);
    // Untyped parameters and results of a QML function appear as QVariant to C++, so the call has
    // to use that type on both sides.
    QVariant percent;
    QVERIFY(QMetaObject::invokeMethod(devices.get(), "percent", Q_RETURN_ARG(QVariant, percent), Q_ARG(QVariant, bat0)));
    QCOMPARE(percent.toInt(), 50);
    // The collector disposes of an object it owns through deleteLater(), so the pending deletions
    // are carried out at once; without that step the pointer would look alive even if the engine
    // had taken ownership.
    m_engine->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(battery);
    // Asking the device again must give the same object and not a replacement made after a
    // deletion.
    QCOMPARE(Device(bat0).asDeviceInterface(DeviceInterface::Battery), battery.data());

    // Destroying the engine is a second occasion on which it would delete what it owns. The
    // element goes before its engine, and the later reset in cleanup() then finds a null pointer
    // and does nothing.
    devices.reset();
    m_engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(battery);
}

void TestDevices::exampleLoads()
{
    // A local file is loaded within the constructor, so the component can be used at once. If
    // loading fails, create() gives null and the check below prints the errors.
    QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(QStringLiteral(HARDEL_EXAMPLES_DIR "/qml/devices.qml")));
    std::unique_ptr<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    QObject *devices = nullptr;
    // findChildren() searches the whole tree below the window, and devicesMetaObject() picks the
    // element out by its class. With several Devices elements the last one found would be used.
    for (QObject *child : window->findChildren<QObject *>()) {
        if (devicesMetaObject(child))
            devices = child;
    }
    QVERIFY(devices);
    QCOMPARE(devices->property("query").toString(), QStringLiteral("IS Battery"));
    // Expects both batteries to be present, so it also depends on the earlier tests having plugged
    // back what they removed.
    QCOMPARE(devices->property("count").toInt(), 2);
}

// The example needs a GUI application for its controls; everything else runs without one.
QTEST_MAIN(TestDevices)

#include "tst_devices.moc"
