// The DeviceModel element as QML code gets it: a real engine imports org.brunto.hardel 1.1 from
// the build tree, and the simulated example machine is plugged, unplugged and mounted under it.

#include <Hardel/SimulatedMachine>
#include <Hardel/device.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/storageaccess.h>

#include <QtCore/QAbstractItemModel>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
#include <iterator>
#include <memory>

using namespace Hardel;

namespace
{
// The other UDIs are built from this one at start-up, so it has to stay defined before them.
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");
const QString stick = prefix + QStringLiteral("volume_label_USBSTICK");
const QString home = prefix + QStringLiteral("volume_uuid_c0ffee");
// Serves twice: as the line the parser logs and as the text the model reports in errorString.
const QString syntaxError = QStringLiteral("ERROR from hardel predicate parser: syntax error");

// The roles by name, as a delegate reads them.
const char *const roleNames[] = {"udi", "parentUdi", "product", "vendor", "displayName",
                                 "description", "icon", "emblems", "interfaces"};

QStringList texts(std::initializer_list<const char *> latin1)
{
    QStringList list;
    for (const char *text : latin1)
        list.append(QString::fromLatin1(text));
    return list;
}

QStringList udis(const QList<Device> &devices)
{
    QStringList list;
    for (const Device &device : devices)
        list.append(device.udi());
    return list;
}

// False when the device has no StorageAccess, which is also the case for a UDI that is not plugged
// in, or when the mount or unmount itself reports failure.
bool setMounted(const QString &udi, bool mounted)
{
    auto *access = Device(udi).as<StorageAccess>();
    return access && (mounted ? access->setup() : access->teardown());
}

// Every signal a view reacts to, in order: "rowsInserted(3,3)", "countChanged(4)". The model's
// class lives in the plug-in, so its own signal is connected by name.
class ModelLog : public QObject
{
    Q_OBJECT

public:
    explicit ModelLog(QAbstractItemModel *model)
    {
        // Makes one slot for each of the four row signals, which share a signature. The parent
        // index is dropped because the model is flat. The name is kept as a bare pointer, which is
        // fine for string literals: rows("rowsInserted") called with 3 and 3 logs
        // "rowsInserted(3,3)".
        auto rows = [this](const char *name) {
            return [this, name](const QModelIndex &, int first, int last) {
                entries << QStringLiteral("%1(%2,%3)").arg(QLatin1String(name)).arg(first).arg(last);
            };
        };
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, rows("rowsAboutToBeInserted"));
        connect(model, &QAbstractItemModel::rowsInserted, this, rows("rowsInserted"));
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, rows("rowsAboutToBeRemoved"));
        connect(model, &QAbstractItemModel::rowsRemoved, this, rows("rowsRemoved"));
        connect(model, &QAbstractItemModel::modelReset, this, [this] { entries << QStringLiteral("modelReset"); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
            entries << QStringLiteral("dataChanged(%1,%2)").arg(from.row()).arg(to.row());
        });
        // The text signature is matched only at run time. If it stops matching, the connection
        // fails with a warning and the countChanged entries are simply absent from the log.
        connect(model, SIGNAL(countChanged(int)), this, SLOT(countChanged(int)));
    }

    // Empties the log as it is read, so each comparison covers just the signals sent since the
    // previous one.
    QStringList take()
    {
        const QStringList taken = entries;
        entries.clear();
        return taken;
    }

    QStringList entries;
    // Run at each countChanged, after it is logged.
    std::function<void()> onCount;

public Q_SLOTS:
    // Must stay a declared slot, as the constructor connects to it by its text signature.
    void countChanged(int count)
    {
        entries << QStringLiteral("countChanged(%1)").arg(count);
        if (onCount)
            onCount();
    }
};
}

// The tests share one engine and one simulated machine. They may leave devices unplugged or
// mounted, because init() reads the machine file again before each of them; the models are made
// anew in each test through create().
class TestDeviceModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void testerThroughHotPlugMountAndQueries();
    void rowsFollowListFromQuery_data();
    void rowsFollowListFromQuery();
    void signalOrder();
    void delegateSeesChangeInSameTurn();
    void validity_data();
    void validity();
    void validOnlyFromVersion11();
    void roles();
    void deviceInterfaces();

private:
    std::unique_ptr<QObject> create(const QByteArray &qml);
    static QStringList rows(const QAbstractItemModel *model);

    QQmlEngine *m_engine = nullptr;
};

// The variable naming the machine file is set before anything asks for the manager, so that the
// backend starts on the example machine. The import path lets the engine find the plug-in in the
// build tree.
void TestDeviceModel::initTestCase()
{
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml"));
    QVERIFY(SimulatedMachine().manager());
    m_engine = new QQmlEngine(this);
    m_engine->addImportPath(QStringLiteral(HARDEL_QML_BUILD_DIR));
}

// The check covers only that the method exists and was called; it says nothing of how the parse
// went.
void TestDeviceModel::init()
{
    // Every test starts from the machine as its file describes it.
    QVERIFY(QMetaObject::invokeMethod(SimulatedMachine().manager(), "parseMachineFile"));
}

// Builds the root object of a piece of QML, or logs the component's errors and returns null, which
// callers have to check. The component ends with this call while the object lives on, owned by the
// caller.
std::unique_ptr<QObject> TestDeviceModel::create(const QByteArray &qml)
{
    QQmlComponent component(m_engine);
    // This name appears in the engine's messages; validOnlyFromVersion11() expects a warning that
    // begins with it.
    component.setData(qml, QUrl(QStringLiteral("inline.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning("%s", qPrintable(component.errorString()));
    return object;
}

// Reads the UDIs in row order. The role's number is looked up by name, since the enumeration that
// defines it is in the plug-in and cannot be used here.
QStringList TestDeviceModel::rows(const QAbstractItemModel *model)
{
    const int udiRole = model->roleNames().key("udi");
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
        list.append(model->index(row, 0).data(udiRole).toString());
    return list;
}

void TestDeviceModel::testerThroughHotPlugMountAndQueries()
{
    const std::unique_ptr<QObject> object = create(
        "import org.brunto.hardel 1.1\nDeviceModel { query: \"IS StorageAccess\" }");
    auto *model = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(model);
    // The tester listens to the model's signals and checks its structure at each change, reporting
    // through QtTest. Most of what follows therefore needs no comparison of its own: a wrong row
    // range or an unpaired begin and end fails the test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 4);

    QVERIFY(SimulatedMachine().unplug(stick));
    QVERIFY(SimulatedMachine().plug(stick));
    QVERIFY(setMounted(home, true));
    QVERIFY(setMounted(home, false));
    // Moves between filled, empty and unparsable queries, so that resets happen in both
    // directions. The list ends on "IS Block" because the steps after the loop work on that set.
    for (const char *query : {"IS Block", "IS Battery", "IS Battery AND IS Processor", "", "IS Block"}) {
        const bool parses = qstrcmp(query, "IS Battery AND IS Processor") != 0;
        // Has to come before the query is set, as the parser logs during that call. It allows for
        // one message, and QtTest fails the test if the message never comes.
        if (!parses)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(syntaxError));
        QVERIFY(model->setProperty("query", QString::fromLatin1(query)));
        // The empty and the unparsable query are expected to give no rows, and listFromQuery() is
        // not asked about them.
        const int listed = parses && *query ? Device::listFromQuery(QString::fromLatin1(query)).count() : 0;
        QCOMPARE(model->rowCount(), listed);
    }
    // A whole drive goes, the volume first, then comes back.
    QVERIFY(SimulatedMachine().unplug(stick));
    QVERIFY(SimulatedMachine().unplug(prefix + QStringLiteral("storage_serial_USB0042")));
    QVERIFY(SimulatedMachine().plug(prefix + QStringLiteral("storage_serial_USB0042")));
    QVERIFY(SimulatedMachine().plug(stick));
    QCOMPARE(model->rowCount(), udis(Device::listFromQuery(QStringLiteral("IS Block"))).count());
}

// The first two queries select by interface, the last two by the value of a property. For the
// mounted file systems a device must still count as accessible after it is plugged back, or its
// row would not return.
void TestDeviceModel::rowsFollowListFromQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("storage access") << QStringLiteral("IS StorageAccess");
    QTest::newRow("block devices") << QStringLiteral("IS Block");
    QTest::newRow("mounted file systems") << QStringLiteral("StorageAccess.accessible == true");
    QTest::newRow("removable drives") << QStringLiteral("StorageDrive.removable == true");
}

// Rows start in listing order; a device plugged later comes last, wherever it would be listed.
void TestDeviceModel::rowsFollowListFromQuery()
{
    QFETCH(QString, query);
    const std::unique_ptr<QObject> object = create(
        "import org.brunto.hardel 1.1\nDeviceModel { query: \"" + query.toUtf8() + "\" }");
    auto *model = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(model);
    const QStringList listed = udis(Device::listFromQuery(query));
    QCOMPARE(rows(model), listed);
    QCOMPARE(model->property("count").toInt(), listed.count());

    QStringList expected = listed;
    // The loop runs over the first listing, not over the model, which shrinks meanwhile. With rows
    // A, B the expected lists are B, then none, then A, then A, B. Each unplug takes exactly one
    // row, so other devices on the same drive keep theirs until their own turn.
    for (const QString &udi : listed) {
        QVERIFY(SimulatedMachine().unplug(udi));
        expected.removeOne(udi);
        QCOMPARE(rows(model), expected);
    }
    for (const QString &udi : listed) {
        QVERIFY(SimulatedMachine().plug(udi));
        expected.append(udi);
        QCOMPARE(rows(model), expected);
    }
}

void TestDeviceModel::signalOrder()
{
    const std::unique_ptr<QObject> object = create(
        "import org.brunto.hardel 1.1\nDeviceModel { query: \"IS StorageAccess\" }");
    auto *model = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(model);
    // Attached after the model is filled, so the signals of the first query are not in the log.
    ModelLog log(model);
    // The row numbers below rest on this: four rows with the stick at row 1. Removing it gives
    // (1,1) and a count of 3; plugged back, it is appended at row 3, and the rows that followed it
    // have each moved up by one.
    QCOMPARE(rows(model).indexOf(stick), 1);

    QVERIFY(SimulatedMachine().unplug(stick));
    QCOMPARE(log.take(), texts({"rowsAboutToBeRemoved(1,1)", "rowsRemoved(1,1)", "countChanged(3)"}));
    QVERIFY(SimulatedMachine().plug(stick));
    QCOMPARE(log.take(), texts({"rowsAboutToBeInserted(3,3)", "rowsInserted(3,3)", "countChanged(4)"}));
    // Only the row whose device changed; rows of other devices stay.
    QCOMPARE(rows(model).indexOf(home), 1);
    // Mounting changes the data of the row but not the set, so there is one dataChanged and no
    // countChanged.
    QVERIFY(setMounted(home, true));
    QCOMPARE(log.take(), texts({"dataChanged(1,1)"}));
    QVERIFY(setMounted(home, false));
    QCOMPARE(log.take(), texts({"dataChanged(1,1)"}));
    // A device that is not in the set changes nothing.
    QVERIFY(SimulatedMachine().unplug(prefix + QStringLiteral("acpi_BAT0")));
    QVERIFY(SimulatedMachine().plug(prefix + QStringLiteral("acpi_BAT0")));
    QCOMPARE(log.take(), QStringList());
    // A new query is one reset, whatever it holds.
    QVERIFY(model->setProperty("query", QStringLiteral("IS Battery")));
    // The swap from four storage rows to one battery shows no row signals, just the reset and then
    // the new count. Setting the same query again is no change and sends nothing.
    QCOMPARE(log.take(), texts({"modelReset", "countChanged(1)"}));
    QVERIFY(model->setProperty("query", QStringLiteral("IS Battery")));
    QCOMPARE(log.take(), QStringList());
}

// A view's delegates are made and updated by the row signals: by the time countChanged arrives
// and by the time the change's call returns, they show the new state, without an event loop.
void TestDeviceModel::delegateSeesChangeInSameTurn()
{
    // A Repeater makes its delegates as children of its parent item, so it is put into the Item's
    // data as well as held in a property, through which the test reaches it.
    const std::unique_ptr<QObject> object = create(
        "import QtQuick 2.15\nimport org.brunto.hardel 1.1\n"
        "Item {\n"
        "    property Repeater repeater: Repeater {\n"
        "        model: DeviceModel { query: \"IS StorageAccess\" }\n"
        "        delegate: Item { property string udi: model.udi; property var emblems: model.emblems }\n"
        "    }\n"
        "    data: [repeater]\n"
        "}");
    QVERIFY(object);
    QObject *repeater = qvariant_cast<QObject *>(object->property("repeater"));
    QVERIFY(repeater);
    auto *model = qvariant_cast<QAbstractItemModel *>(repeater->property("model"));
    QVERIFY(model);
    // The Repeater's C++ class is not public, so itemAt() is called by name. The result stays null
    // when there is no delegate at that row.
    auto delegateAt = [repeater](int row) {
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, row));
        return delegate;
    };
    QCOMPARE(repeater->property("count").toInt(), 4);

    ModelLog log(model);
    QStringList seen;
    // Runs inside the model's countChanged and notes what the view shows at that moment: the
    // number of delegates and the UDI of the last one. After the unplug that is three, ending with
    // the old last row; after the plug four, ending with the stick.
    log.onCount = [&] {
        const int count = repeater->property("count").toInt();
        QObject *last = count > 0 ? delegateAt(count - 1) : nullptr;
        seen << QStringLiteral("%1 %2").arg(count).arg(last ? last->property("udi").toString() : QString());
    };
    QVERIFY(SimulatedMachine().unplug(stick));
    QVERIFY(SimulatedMachine().plug(stick));
    QCOMPARE(seen, QStringList({QStringLiteral("3 ") + prefix + QStringLiteral("volume_uuid_feedface"),
                                QStringLiteral("4 ") + stick}));

    // The same delegate object is read before and after the mount, so the new emblem must have
    // reached it through its binding, not through a delegate made afresh.
    QObject *homeDelegate = delegateAt(rows(model).indexOf(home));
    QVERIFY(homeDelegate);
    QCOMPARE(homeDelegate->property("udi").toString(), home);
    QCOMPARE(homeDelegate->property("emblems").toStringList(), texts({"emblem-unmounted"}));
    QVERIFY(setMounted(home, true));
    QCOMPARE(homeDelegate->property("emblems").toStringList(), texts({"emblem-mounted"}));
}

// An empty warning column means that the parser logs exactly the lines of errorString that start
// with "ERROR"; the column is filled where the log and errorString differ or where both are the
// same single line.
void TestDeviceModel::validity_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("errorString");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("warning"); // what the parser logs

    QTest::newRow("matches") << QStringLiteral("IS Battery") << true << QString() << 1 << QString();
    // Parses, but no battery reaches 101 percent: a query without matches is valid and has no
    // error.
    QTest::newRow("matches nothing yet") << QStringLiteral("Battery.chargePercent == 101") << true << QString() << 0
                                         << QString();
    QTest::newRow("empty") << QString() << true << QString() << 0 << QString();
    QTest::newRow("no precedence") << QStringLiteral("IS Battery AND IS Processor") << false << syntaxError << 0
                                   << syntaxError;
    // The scanner skips a byte that starts no token and says so; what is left parses.
    QTest::newRow("skipped byte") << QStringLiteral("IS Battery ;") << true << QString() << 1
        << QStringLiteral("ERROR from hardel predicate parser: unrecognized token ';' in predicate 'IS Battery ;'");
    // Two reports joined by a line break. validity() splits them and expects two separate log
    // messages.
    QTest::newRow("skipped byte, then no parse")
        << QStringLiteral("IS ; Battery AND") << false
        << QStringLiteral("ERROR from hardel predicate parser: unrecognized token ';' in predicate 'IS ; Battery AND'\n")
               + syntaxError
        << 0 << QString();
    // The grammar accepts any name, so the parser logs nothing here; the model itself finds that
    // the type does not exist. The text does not start with "ERROR", and validity() expects no
    // warning for it.
    QTest::newRow("unknown type") << QStringLiteral("IS Batery") << false
        << QStringLiteral("the query names no interface type (names are case-sensitive: GenericInterface, Processor, "
                          "Block, StorageAccess, StorageDrive, OpticalDrive, StorageVolume, OpticalDisc, Camera, "
                          "PortableMediaPlayer, Battery, NetworkShare)")
        << 0 << QString();
}

// DeviceModel and Devices 1.1 agree on what parses; the model also says why not.
void TestDeviceModel::validity()
{
    QFETCH(QString, query);
    QFETCH(bool, valid);
    QFETCH(QString, errorString);
    QFETCH(int, count);
    QFETCH(QString, warning);

    // One parse for both elements: they share the set, so the parser speaks once.
    const QStringList warnings = warning.isEmpty() ? errorString.split(QLatin1Char('\n')) : QStringList{warning};
    // For a query without error the split gives a single empty string, which fails the test for
    // "ERROR", so no message is expected.
    for (const QString &message : warnings) {
        // The scanner's reports end with a line break of their own.
        if (message.startsWith(QLatin1String("ERROR")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(message) + QStringLiteral("\n?$")));
    }
    // Both elements follow the root's query, which is empty at first. Inside them a plain "query"
    // would mean their own property and bind it to itself, hence the detour through parent_.
    const std::unique_ptr<QObject> object = create(
        "import QtQml 2.15\nimport org.brunto.hardel 1.1\n"
        "QtObject {\n"
        "    property string query\n"
        "    property DeviceModel model: DeviceModel { query: parent_.query }\n"
        "    property Devices devices: Devices { query: parent_.query }\n"
        "    readonly property QtObject parent_: this\n"
        "}");
    QVERIFY(object);
    QObject *model = qvariant_cast<QObject *>(object->property("model"));
    QObject *devices = qvariant_cast<QObject *>(object->property("devices"));
    QVERIFY(model && devices);
    // The spies start while the query is empty, a state that is valid and has no error. A query
    // that parses therefore sends no validChanged at all, and a bad one sends exactly one.
    QSignalSpy validChanged(model, SIGNAL(validChanged(bool)));
    QSignalSpy errorChanged(model, SIGNAL(errorStringChanged(QString)));
    QVERIFY(object->setProperty("query", query));

    QCOMPARE(model->property("valid").toBool(), valid);
    QCOMPARE(model->property("errorString").toString(), errorString);
    QCOMPARE(model->property("count").toInt(), count);
    QCOMPARE(validChanged.count(), valid ? 0 : 1);
    QCOMPARE(errorChanged.count(), errorString.isEmpty() ? 0 : 1);
    QCOMPARE(devices->property("valid").toBool(), valid);
    if (!query.isEmpty())
        QCOMPARE(devices->property("count").toInt(), model->property("count").toInt());

    // Back to a query that parses: the message goes.
    QVERIFY(object->setProperty("query", QStringLiteral("IS Processor")));
    QVERIFY(model->property("valid").toBool());
    QCOMPARE(model->property("errorString").toString(), QString());
    QCOMPARE(errorChanged.count(), errorString.isEmpty() ? 0 : 2);
}

// Devices 1.0 stays as it was: its `valid` exists for code that imports 1.1 only (the engine
// checks revisions in the element's own scope).
void TestDeviceModel::validOnlyFromVersion11()
{
    QTest::ignoreMessage(QtWarningMsg, "inline.qml:2: ReferenceError: valid is not defined");
    for (const char *version : {"1.0", "1.1"}) {
        const std::unique_ptr<QObject> object = create(QByteArray("import org.brunto.hardel ") + version
                                                       + "\nDevices { id: d; query: \"IS Battery\"; property var seen: valid }");
        QVERIFY2(object, version);
        // In the 1.0 round the binding threw, so the property was never given a value and reads as
        // an invalid QVariant.
        const QVariant seen = object->property("seen");
        if (qstrcmp(version, "1.0") == 0)
            QVERIFY2(!seen.isValid(), qPrintable(seen.toString()));
        else
            QCOMPARE(seen, QVariant(true));
    }
}

void TestDeviceModel::roles()
{
    const std::unique_ptr<QObject> object = create(
        "import org.brunto.hardel 1.1\nDeviceModel { query: \"IS StorageAccess\" }");
    auto *model = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(model);
    const QHash<int, QByteArray> names = model->roleNames();
    // Equal counts together with the look-up of each name below mean that the model has these
    // roles and no others. The default of -1 makes a missing name fail the comparison.
    QCOMPARE(names.count(), int(std::size(roleNames)));
    QHash<QByteArray, int> role;
    for (const char *name : roleNames) {
        QVERIFY2(names.key(name, -1) > Qt::UserRole, name);
        role.insert(name, names.key(name));
    }

    const QStringList listed = udis(Device::listFromQuery(QStringLiteral("IS StorageAccess")));
    // Each row is compared with a Device made from the UDI at the same place in the listing, which
    // checks the order of the rows along with their data.
    for (int row = 0; row < listed.count(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const Device device(listed.at(row));
        QCOMPARE(index.data(role.value("udi")).toString(), device.udi());
        QCOMPARE(index.data(role.value("parentUdi")).toString(), device.parentUdi());
        QCOMPARE(index.data(role.value("product")).toString(), device.product());
        QCOMPARE(index.data(role.value("vendor")).toString(), device.vendor());
        QCOMPARE(index.data(role.value("displayName")).toString(), device.displayName());
        QCOMPARE(index.data(Qt::DisplayRole).toString(), device.displayName());
        QCOMPARE(index.data(role.value("description")).toString(), device.description());
        QCOMPARE(index.data(role.value("icon")).toString(), device.icon());
        QCOMPARE(index.data(role.value("emblems")).toStringList(), device.emblems());
    }
    // The interface names, in the order of the enumeration, GenericInterface included.
    QCOMPARE(model->index(listed.indexOf(stick), 0).data(role.value("interfaces")).toStringList(),
             texts({"GenericInterface", "Block", "StorageAccess", "StorageVolume"}));
    // A role number the model does not know gives an invalid QVariant, and a row has no parent, as
    // in any flat list.
    QCOMPARE(model->index(0, 0).data(Qt::UserRole + 100), QVariant());
    QCOMPARE(model->index(0, 0).parent(), QModelIndex());
}

void TestDeviceModel::deviceInterfaces()
{
    const std::unique_ptr<QObject> object = create(
        "import QtQml 2.15\nimport org.brunto.hardel 1.1\n"
        "QtObject {\n"
        "    property DeviceModel model: DeviceModel { query: \"IS StorageAccess\" }\n"
        "    function access(row) { return model.device(row, \"StorageAccess\") }\n"
        "    function named(row, type) { return model.device(row, type) }\n"
        "}");
    QVERIFY(object);
    auto *model = qvariant_cast<QAbstractItemModel *>(object->property("model"));
    QVERIFY(model);
    const int row = rows(model).indexOf(home);

    // QML functions with untyped parameters take and return QVariant when called from C++, so
    // every argument is wrapped. A null or undefined result turns into a null pointer in the final
    // cast.
    auto call = [&object](const char *function, QVariantList arguments) {
        QVariant result;
        if (arguments.count() == 1)
            QMetaObject::invokeMethod(object.get(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arguments.at(0)));
        else
            QMetaObject::invokeMethod(object.get(), function, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, arguments.at(0)), Q_ARG(QVariant, arguments.at(1)));
        return qvariant_cast<QObject *>(result);
    };
    QObject *access = call("access", {row});
    // QML gets the very object that C++ code gets from the device, not a copy or a wrapper.
    QCOMPARE(access, Device(home).asDeviceInterface(DeviceInterface::StorageAccess));
    // Null is the answer to each bad request: an interface the device lacks, a name that is no
    // type, and the rows just outside the valid range of 0 to rowCount() - 1.
    QCOMPARE(call("named", {row, QStringLiteral("Battery")}), nullptr);
    QCOMPARE(call("named", {row, QStringLiteral("NoSuchType")}), nullptr);
    QCOMPARE(call("access", {-1}), nullptr);
    QCOMPARE(call("access", {model->rowCount()}), nullptr);

    // The device keeps the object: garbage collection leaves it alone.
    QPointer<QObject> watch = access;
    // An object without a parent that is returned to QML can become the engine's to delete. The
    // collector deletes such objects later, through the event queue, so the deferred deletions are
    // run here; without that the pointer would still look alive.
    m_engine->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch);
    QCOMPARE(QQmlEngine::objectOwnership(access), QQmlEngine::CppOwnership);
}

// The Item and Repeater need a GUI application, so the guiless main would not do.
QTEST_MAIN(TestDeviceModel)

#include "tst_devicemodel.moc"
