// The index of a result set against a plain walk: the UDI list kept as the set used to keep it
// (scan to add, scan to remove), across plug, unplug, mount, unmount and parent changes.

#include "devicesquery_p.h"
#include "orderedudiset_p.h"

#include <Hardel/SimulatedMachine>
#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/predicate.h>
#include <Hardel/storageaccess.h>

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

using namespace Hardel;

namespace
{
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");

// The set as it was before it had an index: every change walks the whole list.
class PlainWalk : public QObject
{
public:
    explicit PlainWalk(const QString &query)
        : m_predicate(Predicate::fromString(query))
    {
        for (const Device &device : Device::listFromQuery(m_predicate))
            m_udis.append(device.udi());
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
            if (!m_udis.contains(udi) && m_predicate.matches(Device(udi)))
                m_udis.append(udi);
        });
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, this,
                [this](const QString &udi) { m_udis.removeAll(udi); });
    }

    QStringList udis() const { return m_udis; }

private:
    const Predicate m_predicate;
    QStringList m_udis;
};

bool setAccessible(const QString &udi, bool mounted)
{
    auto *access = Device(udi).as<StorageAccess>();
    return access && (mounted ? access->setup() : access->teardown());
}
}

class TestResultSetIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void agreesWithPlainWalk_data();
    void agreesWithPlainWalk();
    void orderedSetAgainstList();
};

void TestResultSetIndex::initTestCase()
{
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml"));
    QVERIFY(SimulatedMachine().manager());
}

void TestResultSetIndex::agreesWithPlainWalk_data()
{
    QTest::addColumn<QString>("query");
    // Each step: "plug UDI", "unplug UDI", "mount UDI", "unmount UDI" or "parent UDI NEWPARENT",
    // UDIs without the common prefix. Every scenario leaves the machine as it found it.
    QTest::addColumn<QStringList>("steps");


    const struct {
        const char *name;
        const char *steps;
    } scenarios[] = {
        {"stick out and in", "unplug volume_label_USBSTICK; plug volume_label_USBSTICK"},
        {"out of the middle", "unplug volume_uuid_c0ffee; unplug volume_label_HOLIDAY_2023; plug volume_label_HOLIDAY_2023; "
                              "unplug volume_uuid_feedface; plug volume_uuid_c0ffee; plug volume_uuid_feedface"},
        {"mount and unmount", "mount volume_uuid_c0ffee; unplug volume_uuid_c0ffee; plug volume_uuid_c0ffee; "
                              "unmount volume_uuid_c0ffee; unmount volume_label_USBSTICK; mount volume_label_USBSTICK"},
        {"parent changes", "parent volume_label_USBSTICK storage_serial_HD56890I; unplug volume_label_USBSTICK; "
                           "plug volume_label_USBSTICK; parent volume_label_USBSTICK storage_serial_USB0042"},
        {"many devices", "unplug computer; unplug pcie/cpu0; unplug storage_serial_USB0042; unplug volume_label_USBSTICK; "
                         "unplug acpi_BAT0; unplug volume_uuid_feedface; unplug usb_camera_EOS700D; "
                         "plug volume_uuid_feedface; plug computer; plug usb_camera_EOS700D; plug acpi_BAT0; "
                         "plug volume_label_USBSTICK; plug pcie/cpu0; plug storage_serial_USB0042"},
    };
    for (const auto &scenario : scenarios) {
        for (const char *query : {"IS StorageAccess", "IS Block", "StorageAccess.accessible == true",
                                  "[IS StorageVolume OR IS Processor]"}) {
            QTest::addRow("%s: %s", scenario.name, query)
                << QString::fromLatin1(query) << QString::fromLatin1(scenario.steps).split(QStringLiteral("; "));
        }
    }
}

void TestResultSetIndex::agreesWithPlainWalk()
{
    QFETCH(QString, query);
    QFETCH(QStringList, steps);

    const QSharedPointer<DevicesQueryPrivate> set = DevicesQueryPrivate::sharedSetFor(query);
    const PlainWalk walk(query);
    const QStringList all = [] {
        QStringList udis;
        for (const Device &device : Device::allDevices())
            udis.append(device.udi());
        return udis;
    }();

    auto check = [&](const QString &after) {
        const QStringList expected = walk.udis();
        QVERIFY2(set->matchingUdis() == expected, qPrintable(after));
        QCOMPARE(set->count(), expected.count());
        for (int row = 0; row < expected.count(); ++row) {
            QCOMPARE(set->udiAt(row), expected.at(row));
            QCOMPARE(set->indexOf(expected.at(row)), row);
        }
        for (const QString &udi : all) {
            QCOMPARE(set->contains(udi), expected.contains(udi));
            if (!expected.contains(udi))
                QCOMPARE(set->indexOf(udi), -1);
        }
    };
    check(QStringLiteral("the start"));
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString udi = prefix + words.at(1);
        if (words.first() == QLatin1String("plug"))
            QVERIFY(SimulatedMachine().plug(udi));
        else if (words.first() == QLatin1String("unplug"))
            QVERIFY(SimulatedMachine().unplug(udi));
        else if (words.first() == QLatin1String("mount"))
            QVERIFY2(setAccessible(udi, true), qPrintable(step));
        else if (words.first() == QLatin1String("unmount"))
            QVERIFY2(setAccessible(udi, false), qPrintable(step));
        else if (words.first() == QLatin1String("parent"))
            QVERIFY(SimulatedMachine().setProperty(udi, QStringLiteral("parent"), QString(prefix + words.at(2))));
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        check(step);
        if (QTest::currentTestFailed())
            return;
    }
}

void checkEveryPosition(const OrderedUdiSet &set, const QStringList &list)
{
    QCOMPARE(set.count(), list.count());
    for (int row = 0; row < list.count(); ++row) {
        QCOMPARE(set.at(row), list.at(row));
        QCOMPARE(set.indexOf(list.at(row)), row);
    }
}

// The ordered set alone, long enough that its holes are squeezed out many times over.
void TestResultSetIndex::orderedSetAgainstList()
{
    QRandomGenerator random(20261225);
    OrderedUdiSet set;
    QStringList list;
    for (int i = 0; i < 20000; ++i) {
        const QString udi = prefix + QString::number(random.bounded(300));
        if (random.bounded(5) < 3) {
            QCOMPARE(set.append(udi), !list.contains(udi));
            if (!list.contains(udi))
                list.append(udi);
        } else {
            QCOMPARE(set.remove(udi), list.removeAll(udi) > 0);
        }
        QCOMPARE(set.count(), list.count());
        const int probe = list.isEmpty() ? 0 : int(random.bounded(list.count()));
        if (!list.isEmpty()) {
            QCOMPARE(set.at(probe), list.at(probe));
            QCOMPARE(set.indexOf(list.at(probe)), probe);
        }
        QCOMPARE(set.indexOf(udi), list.indexOf(udi));
        if (i % 1000 == 0)
            QCOMPARE(set.toList(), list);
        if (i % 50 == 0)
            checkEveryPosition(set, list);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(set.toList(), list);

    // Hot-plug of one device again and again: out of the front (a hole, squeezed out every so
    // often) or out of the end (no hole left), back at the end.
    for (int i = 0; i < 3 * list.count(); ++i) {
        const QString udi = i % 3 == 2 ? list.takeLast() : list.takeFirst();
        QVERIFY(set.remove(udi));
        QVERIFY(set.append(udi));
        list.append(udi);
        QCOMPARE(set.indexOf(udi), list.count() - 1);
        QCOMPARE(set.at(0), list.first());
        if (i % 7 == 0)
            checkEveryPosition(set, list);
        if (QTest::currentTestFailed())
            return;
    }
    checkEveryPosition(set, list);
    QCOMPARE(set.at(-1), QString());
    QCOMPARE(set.at(list.count()), QString());
    QVERIFY(!set.append(QString()));
}

QTEST_GUILESS_MAIN(TestResultSetIndex)

#include "tst_resultsetindex.moc"
