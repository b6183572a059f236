// Renders the device panel (examples/qml/devicepanel.qml) offscreen against the example machine:
// its rows must be the devices listFromQuery gives, its buttons must mount through the model's
// typed interfaces, and the frames are kept as PNGs beside the test (devicepanel.png is the
// picture in the README).

#include <Hardel/SimulatedMachine>
#include <Hardel/device.h>
#include <Hardel/opticaldrive.h>
#include <Hardel/storageaccess.h>

#include <QtCore/QDir>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickItemGrabResult>
#include <QtQuick/QQuickView>
#include <QtQuick/QSGRendererInterface>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <utility>

using namespace Hardel;

namespace
{
// The other UDIs here are built from this one. File-scope objects in one source file are
// initialised in order of definition, so it has to stay first.
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");
const QString disc = prefix + QStringLiteral("volume_label_HOLIDAY_2023");
const QString stick = prefix + QStringLiteral("volume_label_USBSTICK");
const QString stickDrive = prefix + QStringLiteral("storage_serial_USB0042");

// Warnings seen while the panel is made and used: it must run without any it did not ask for.
QStringList s_warnings;
// The handler that initTestCase() displaced. recordWarnings() passes messages on to it, so they
// still reach the test output, and cleanupTestCase() reinstalls it.
QtMessageHandler s_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        s_warnings.append(message);
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

QStringList udis(const QList<Device> &devices)
{
    QStringList list;
    for (const Device &device : devices)
        list.append(device.udi());
    return list;
}

// Visible items of the scene named @p name, in the order they are laid out (top to bottom).
QList<QQuickItem *> shown(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        // A hidden item is skipped together with its subtree. The tests rely on this: an error or
        // status item that exists but is hidden counts as absent.
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            found.append(child);
        found.append(shown(child, name));
    }
    // The recursion appends results branch by branch, so they are sorted again by scene position.
    // The sort is stable, so items at the same height keep their tree order.
    std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// A row without a "udi" property contributes an empty string, so a comparison with real UDIs fails
// instead of passing over the row.
QStringList udisOf(const QList<QQuickItem *> &rows)
{
    QStringList list;
    for (QQuickItem *row : rows)
        list.append(row->property("udi").toString());
    return list;
}

// Looks through the volume rows of the whole scene, including those nested in drive rows. Null
// means that no visible row has this UDI, which hotPlugAddsAndRemovesRows() uses as proof of
// removal.
QQuickItem *rowFor(QQuickItem *root, const QString &udi)
{
    for (QQuickItem *row : shown(root, QStringLiteral("volume"))) {
        if (row->property("udi").toString() == udi)
            return row;
    }
    return nullptr;
}

QQuickItem *childNamed(QQuickItem *row, const char *name)
{
    // With several visible matches the topmost one is returned; with none the result is null.
    const QList<QQuickItem *> found = shown(row, QString::fromLatin1(name));
    return found.isEmpty() ? nullptr : found.first();
}

QString emblemOf(QQuickItem *volumeRow)
{
    QQuickItem *emblem = childNamed(volumeRow, "emblem");
    return emblem ? emblem->property("emblem").toString() : QString();
}
}

// One panel serves the whole run, and Qt Test calls the functions in declaration order, so each
// must leave the panel fit for the next. The mount test unmounts again, the eject test clears its
// message and the hot-plug test plugs back what it pulled. The query test replaces the custom
// query that rowsAreTheQueriedDevices() counts on, so it comes last.
class TestDevicePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void rowsAreTheQueriedDevices();
    void clickOnMountChangesEmblem();
    void clickOnEjectReachesTheDrive();
    void hotPlugAddsAndRemovesRows();
    void queryThatDoesNotParseShowsMessage();

private:
    void verifyNoWarnings();
    void click(QQuickItem *item);
    QImage grabAndSave(const QString &name);

    std::unique_ptr<QQuickView> m_view;
    // Owned by m_view, so it dangles once cleanupTestCase() has reset the view.
    QQuickItem *m_root = nullptr;
};

void TestDevicePanel::initTestCase()
{
    s_previousHandler = qInstallMessageHandler(recordWarnings);
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml"));
    // The same picture on every machine: the panel's own icons, not the icon theme installed.
    QIcon::setThemeSearchPaths({});
    // The software renderer needs no GPU or OpenGL, which offscreen runs lack.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    m_view = std::make_unique<QQuickView>();
    // Imports are resolved while the source loads, so the path has to be added before setSource().
    m_view->engine()->addImportPath(QStringLiteral(HARDEL_QML_BUILD_DIR));
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(HARDEL_EXAMPLES_DIR "/qml/devicepanel.qml")));
    if (m_view->status() != QQuickView::Ready) {
        QStringList errors;
        for (const QQmlError &error : m_view->errors())
            errors.append(error.toString());
        QFAIL(qPrintable(errors.join(QLatin1Char('\n'))));
    }
    m_root = m_view->rootObject();
    QVERIFY(m_root);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Warnings from loading must be checked here, because init() empties the list before the first
    // test.
    verifyNoWarnings();
}

void TestDevicePanel::init()
{
    s_warnings.clear();
}

void TestDevicePanel::cleanupTestCase()
{
    // The view is destroyed while the recorder is still installed, so warnings from tearing down
    // the QML scene are caught too and reported below.
    m_view.reset();
    qInstallMessageHandler(s_previousHandler);
    verifyNoWarnings();
}

void TestDevicePanel::verifyNoWarnings()
{
    // Emptying the list before the check keeps one warning from being reported again by a later
    // check.
    const QStringList warnings = std::exchange(s_warnings, {});
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestDevicePanel::click(QQuickItem *item)
{
    // Callers pass the result of childNamed() straight in, so a button that is not visible is
    // reported here.
    QVERIFY(item);
    // Lay the scene out, as the next frame would, before aiming at the item.
    m_root->polish();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Mouse events take window coordinates, which are the scene's. An unscaled 80 by 24 button at
    // (400, 100) is clicked at (440, 112).
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QVERIFY2(m_root->contains(centre), "the button is outside the window");
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre);
}

QImage TestDevicePanel::grabAndSave(const QString &name)
{
    // The frame as the window's own renderer draws it. QQuickWindow::grabWindow() would render
    // into a scene graph of its own, whose textures Qt 5.15 does not release.
    const QSharedPointer<QQuickItemGrabResult> grab = m_view->contentItem()->grabToImage();
    if (!grab)
        return QImage();
    // The grab finishes with a later frame. wait() runs the event loop until then and gives up
    // after its default of five seconds.
    QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
    if (!ready.isValid() || !ready.wait())
        return QImage();
    const QImage image = grab->image();
    const QString path = QDir(QStringLiteral(HARDEL_RENDER_OUTPUT_DIR)).filePath(name + QStringLiteral(".png"));
    // A null image stands for failure at whichever step: no grab started, no frame arrived, or the
    // file could not be written.
    return image.save(path) ? image : QImage();
}

void TestDevicePanel::rowsAreTheQueriedDevices()
{
    const QList<QQuickItem *> drives = shown(m_root, QStringLiteral("drive"));
    const QStringList driveUdis = udis(Device::listFromQuery(QStringLiteral("[StorageDrive.removable == true OR IS OpticalDrive]")));
    QCOMPARE(udisOf(drives), driveUdis);
    // Without a fixed number, two empty lists would compare equal and the test would prove
    // nothing.
    QCOMPARE(driveUdis.count(), 2);
    for (QQuickItem *drive : drives) {
        const QString udi = drive->property("udi").toString();
        // Rows nested in a drive row are compared with the query for that drive's UDI, so a volume
        // listed under the wrong drive fails.
        QCOMPARE(udisOf(shown(drive, QStringLiteral("volume"))), udis(Device::listFromQuery(QStringLiteral("IS StorageAccess"), udi)));
        // Only the optical drive ejects.
        QCOMPARE(shown(drive, QStringLiteral("eject")).count(), Device(udi).is<OpticalDrive>() ? 1 : 0);
    }
    QCOMPARE(shown(m_root, QStringLiteral("battery")).count(), Device::listFromQuery(QStringLiteral("IS Battery")).count());
    QQuickItem *custom = childNamed(m_root, "customList");
    QVERIFY(custom);
    // The custom list must start out with the result of this query, without any input to the query
    // field.
    QCOMPARE(custom->property("count").toInt(), Device::listFromQuery(QStringLiteral("[IS Processor OR IS Camera]")).count());
    QVERIFY(!childNamed(m_root, "queryError"));

    const QImage frame = grabAndSave(QStringLiteral("devicepanel"));
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.size(), QSize(520, 640));
    verifyNoWarnings();
}

void TestDevicePanel::clickOnMountChangesEmblem()
{
    QQuickItem *row = rowFor(m_root, disc);
    QVERIFY(row);
    QCOMPARE(emblemOf(row), QStringLiteral("emblem-unmounted"));
    QCOMPARE(childNamed(row, "state")->property("text").toString(), QStringLiteral("Not mounted"));

    click(childNamed(row, "mount"));
    // Read back through a fresh Device, so the click must have changed the simulated machine and
    // not just the panel's text.
    QVERIFY(Device(disc).as<StorageAccess>()->isAccessible());
    // The same row shows the new state at once: the model changed its data, no row was replaced.
    QCOMPARE(rowFor(m_root, disc), row);
    QCOMPARE(emblemOf(row), QStringLiteral("emblem-mounted"));
    QCOMPARE(childNamed(row, "state")->property("text").toString(),
             QStringLiteral("Mounted at ") + Device(disc).as<StorageAccess>()->filePath());
    QCOMPARE(childNamed(row, "mount")->property("text").toString(), QStringLiteral("Unmount"));
    QVERIFY(!grabAndSave(QStringLiteral("devicepanel-mounted")).isNull());

    // The same button now unmounts, which also returns the disc to the state that the start of
    // this test expects.
    click(childNamed(row, "mount"));
    QVERIFY(!Device(disc).as<StorageAccess>()->isAccessible());
    QCOMPARE(emblemOf(row), QStringLiteral("emblem-unmounted"));
    verifyNoWarnings();
}

// The simulated drive refuses every eject; the panel says so, so the call did reach the drive.
void TestDevicePanel::clickOnEjectReachesTheDrive()
{
    const QList<QQuickItem *> drives = shown(m_root, QStringLiteral("drive"));
    QCOMPARE(drives.count(), 2);
    // shown() sorts from top to bottom, so this is the upper drive row; the next check makes sure
    // it is the optical one.
    QQuickItem *optical = drives.first();
    QCOMPARE(optical->property("udi").toString(), prefix + QStringLiteral("storage_model_DVDRW_GT30N"));
    QVERIFY(!childNamed(m_root, "status"));
    click(childNamed(optical, "eject"));
    QQuickItem *status = childNamed(m_root, "status");
    QVERIFY(status);
    QCOMPARE(status->property("text").toString(), QStringLiteral("DVD+-RW GT30N: the drive did not eject"));
    // Takes the message off the panel again, so that it does not show in the picture saved by a
    // later test.
    QVERIFY(status->setProperty("text", QString()));
    verifyNoWarnings();
}

void TestDevicePanel::hotPlugAddsAndRemovesRows()
{
    // The volume goes before its drive, and they come back in reverse order. Nothing waits in
    // between, so the panel has to update its rows during the calls.
    QVERIFY(SimulatedMachine().unplug(stick));
    QVERIFY(SimulatedMachine().unplug(stickDrive));
    QCOMPARE(udisOf(shown(m_root, QStringLiteral("drive"))), QStringList{prefix + QStringLiteral("storage_model_DVDRW_GT30N")});
    QVERIFY(!rowFor(m_root, stick));

    QVERIFY(SimulatedMachine().plug(stickDrive));
    QVERIFY(SimulatedMachine().plug(stick));
    QVERIFY(rowFor(m_root, stick));
    QCOMPARE(emblemOf(rowFor(m_root, stick)), QStringLiteral("emblem-mounted"));
    verifyNoWarnings();
}

void TestDevicePanel::queryThatDoesNotParseShowsMessage()
{
    QQuickItem *field = childNamed(m_root, "queryField");
    QVERIFY(field);
    const QString syntaxError = QStringLiteral("ERROR from hardel predicate parser: syntax error");
    // Combined conditions need square brackets, as in the queries of rowsAreTheQueriedDevices().
    // Without them this text is a syntax error.
    QVERIFY(field->setProperty("text", QStringLiteral("IS Battery AND IS Processor")));
    // Emits the field's signal by name, in place of a press of Return, to submit the text.
    QVERIFY(QMetaObject::invokeMethod(field, "accepted"));
    // Exactly one warning is expected. Taking it out of the list lets the closing
    // verifyNoWarnings() report just the unexpected ones.
    QCOMPARE(std::exchange(s_warnings, {}), QStringList{syntaxError});
    QQuickItem *error = childNamed(m_root, "queryError");
    QVERIFY(error);
    QCOMPARE(error->property("text").toString(), syntaxError);
    QCOMPARE(childNamed(m_root, "customList")->property("count").toInt(), 0);
    QVERIFY(!grabAndSave(QStringLiteral("devicepanel-error")).isNull());

    // A valid query afterwards must hide the message and fill the list again, so the error state
    // does not stick.
    QVERIFY(field->setProperty("text", QStringLiteral("IS Camera")));
    QVERIFY(QMetaObject::invokeMethod(field, "accepted"));
    QVERIFY(!childNamed(m_root, "queryError"));
    QCOMPARE(childNamed(m_root, "customList")->property("count").toInt(), 1);
    verifyNoWarnings();
}

QTEST_MAIN(TestDevicePanel)

#include "tst_devicepanel.moc"
