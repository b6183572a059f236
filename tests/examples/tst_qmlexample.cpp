// Renders the QML example (examples/qml/devices.qml) offscreen against the example machine: for
// each query the window's list must show exactly the matching devices, and the grabbed frame,
// saved as a PNG beside the test, must show them too.

#include <Hardel/Battery>
#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/SimulatedMachine>

#include "messagecapture.h"

#include <QtCore/QDir>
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

namespace
{
const QString battery = QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT0");

// Warnings seen while the window is made and used: the example must load and run without any.
std::unique_ptr<TestCommon::MessageCapture> s_warnings;

QList<QObject *> objectsWith(QObject *root, const char *property)
{
    QList<QObject *> found;
    const QList<QObject *> all = root->findChildren<QObject *>();
    for (QObject *object : all) {
        if (object->metaObject()->indexOfProperty(property) >= 0) {
            found.append(object);
        }
    }
    return found;
}

// The text a row of the example's list shows for a device: its UDI, and a battery's charge.
QString rowText(const QString &udi)
{
    Hardel::Device device(udi);
    if (const Hardel::Battery *b = device.as<Hardel::Battery>()) {
        return udi + QStringLiteral("  (battery, %1 %)").arg(b->chargePercent());
    }
    return udi;
}

// Pixels of an area that differ clearly from the colour of its top-left corner (the background).
int inkPixels(const QImage &image, const QRect &area)
{
    const QRgb background = image.pixel(area.topLeft());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qGray(p) - qGray(background)) > 64) {
                ++ink;
            }
        }
    }
    return ink;
}
}

class TestQmlExample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void showsMatchingDevices_data();
    void showsMatchingDevices();
    void followsUnplug();

private:
    void setQuery(const QString &query);
    void verifyNoWarnings();
    // The texts of a list's rows, top to bottom, and its row count.
    static QStringList rowTexts(QQuickItem *list, int *count = nullptr);
    QStringList rowTexts(int *count = nullptr) { return rowTexts(m_list, count); }
    QImage grabAndSave(const QString &name);

    std::unique_ptr<QQuickView> m_view;
    QObject *m_queryField = nullptr;
    QQuickItem *m_list = nullptr;
    QQuickItem *m_events = nullptr;
    QObject *m_summary = nullptr;
};

void TestQmlExample::initTestCase()
{
    s_warnings.reset(new TestCommon::MessageCapture);
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml"));
    // The software renderer needs no GPU or OpenGL, which offscreen runs lack.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral(HARDEL_QML_BUILD_DIR));
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(HARDEL_EXAMPLES_DIR "/qml/devices.qml")));
    if (m_view->status() != QQuickView::Ready) {
        QStringList errors;
        for (const QQmlError &error : m_view->errors()) {
            errors.append(error.toString());
        }
        QFAIL(qPrintable(errors.join(QLatin1Char('\n')) + QStringLiteral("\nimport paths: ")
                         + m_view->engine()->importPathList().join(QLatin1Char(' '))));
    }
    QVERIFY(m_view->rootObject());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QCOMPARE(m_view->size(), QSize(720, 520));

    QObject *root = m_view->rootObject();
    const QList<QObject *> fields = objectsWith(root, "committedText");
    QCOMPARE(fields.size(), 1);
    m_queryField = fields.first();
    // Two list views: the devices (a list of UDIs) and the hot-plug events (a ListModel).
    const QList<QObject *> all = root->findChildren<QObject *>();
    for (QObject *list : all) {
        if (!list->inherits("QQuickListView")) {
            continue;
        }
        QQuickItem *&which = list->property("model").userType() == QMetaType::QStringList ? m_list : m_events;
        QVERIFY2(!which, "more list views than the example has");
        which = qobject_cast<QQuickItem *>(list);
    }
    QVERIFY(m_list && m_events);
    for (QObject *label : objectsWith(root, "text")) {
        if (label->property("text").toString().startsWith(QLatin1Char('"'))) {
            m_summary = label;
        }
    }
    QVERIFY(m_summary);
}

void TestQmlExample::init()
{
    s_warnings->clear();
}

void TestQmlExample::cleanupTestCase()
{
    s_warnings->clear();
    m_view.reset();
    const QStringList warnings = s_warnings->take();
    s_warnings.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestQmlExample::verifyNoWarnings()
{
    const QStringList warnings = s_warnings->take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestQmlExample::setQuery(const QString &query)
{
    // What pressing Enter in the query field does.
    QVERIFY(m_queryField->setProperty("text", query));
    QVERIFY(m_queryField->setProperty("committedText", query));
}

QStringList TestQmlExample::rowTexts(QQuickItem *list, int *count)
{
    // Lay the list out now rather than at the next frame, so that its rows exist; rows of an
    // earlier model may linger among its children until they are deleted, so ask by index.
    QMetaObject::invokeMethod(list, "forceLayout");
    const int rows = list->property("count").toInt();
    if (count) {
        *count = rows;
    }
    QStringList texts;
    for (int i = 0; i < rows; ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
        if (!row) {
            break; // below the visible part: not made
        }
        texts.append(row->property("text").toString());
    }
    return texts;
}

QImage TestQmlExample::grabAndSave(const QString &name)
{
    QImage image = m_view->grabWindow();
    if (image.isNull()) {
        // The software renderer reads a frame back through the platform's backing store, which
        // the offscreen and minimal platforms of Qt 5.15 cannot hand out. The window's content
        // item covers the whole window and renders the same frame into an image of its own.
        const QSharedPointer<QQuickItemGrabResult> grab = m_view->contentItem()->grabToImage();
        if (!grab) {
            return QImage();
        }
        QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
        if (!ready.isValid() || !ready.wait()) {
            return QImage();
        }
        image = grab->image();
    }
    const QString path = QDir(QStringLiteral(HARDEL_RENDER_OUTPUT_DIR)).filePath(name + QStringLiteral(".png"));
    if (!image.save(path)) {
        return QImage();
    }
    const QImage saved(path);
    return saved.size() == image.size() ? saved : QImage();
}

void TestQmlExample::showsMatchingDevices_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("summary");
    QTest::addRow("battery") << QStringLiteral("IS Battery") << QStringLiteral("\"IS Battery\": 1 device matches");
    QTest::addRow("mountable") << QStringLiteral("IS StorageAccess") << QStringLiteral("\"IS StorageAccess\": 4 devices match");
    QTest::addRow("compound") << QStringLiteral("[IS Battery OR IS Processor]")
                              << QStringLiteral("\"[IS Battery OR IS Processor]\": 3 devices match");
    QTest::addRow("property") << QStringLiteral("StorageDrive.removable == true")
                              << QStringLiteral("\"StorageDrive.removable == true\": 2 devices match");
    QTest::addRow("nothing") << QStringLiteral("IS NetworkShare AND") << QStringLiteral("\"IS NetworkShare AND\": no device matches");
    // An empty query lists every device, more than the window has room for.
    QTest::addRow("everything") << QString() << QStringLiteral("\"\": 15 devices match");
}

void TestQmlExample::showsMatchingDevices()
{
    QFETCH(QString, query);
    QFETCH(QString, summary);
    const bool parses = !query.endsWith(QLatin1String(" AND"));
    setQuery(query);
    if (!parses) {
        // The parser's one warning, and nothing else.
        QCOMPARE(s_warnings->texts(), QStringList{QStringLiteral("ERROR from hardel predicate parser: syntax error")});
        s_warnings->clear();
    }

    QStringList expected;
    if (parses) {
        const QList<Hardel::Device> devices = query.isEmpty() ? Hardel::Device::allDevices()
                                                              : Hardel::Device::listFromQuery(query);
        for (const Hardel::Device &device : devices) {
            expected.append(rowText(device.udi()));
        }
    }
    int count = -1;
    const QStringList rows = rowTexts(&count);
    QCOMPARE(count, expected.size());
    QCOMPARE(m_summary->property("text").toString(), summary);
    // A long list shows its first rows; every row it has made is the device of its place.
    QVERIFY(!rows.isEmpty() || expected.isEmpty());
    QCOMPARE(rows, expected.mid(0, rows.size()));

    const QImage image = grabAndSave(QStringLiteral("devices-qml-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY2(!image.isNull(), "the window could not be grabbed and saved");
    QCOMPARE(image.size(), m_view->size() * m_view->devicePixelRatio());
    // Text in the list's area for every row shown, none for an empty list.
    const QRectF area = m_list->mapRectToScene(QRectF(0, 0, m_list->width(), m_list->height()));
    const int ink = inkPixels(image, area.toRect().intersected(image.rect()));
    if (expected.isEmpty()) {
        QCOMPARE(ink, 0);
    } else {
        QVERIFY2(ink > 100 * rows.size(), qPrintable(QStringLiteral("%1 text pixels for %2 rows").arg(ink).arg(rows.size())));
    }
    // The header line is drawn too.
    QVERIFY(inkPixels(image, QRect(0, 0, image.width(), int(area.top()))) > 0);
    verifyNoWarnings();
}

void TestQmlExample::followsUnplug()
{
    setQuery(QStringLiteral("IS Battery"));
    QCOMPARE(rowTexts(), QStringList{rowText(battery)});
    const QImage before = grabAndSave(QStringLiteral("devices-qml-battery-present"));
    QVERIFY(!before.isNull());

    QVERIFY(Hardel::SimulatedMachine().unplug(battery));

    int count = -1;
    QCOMPARE(rowTexts(&count), QStringList());
    QCOMPARE(count, 0);
    QCOMPARE(m_summary->property("text").toString(), QStringLiteral("\"IS Battery\": no device matches"));
    // The element's removal signal reaches the example's event log.
    QCOMPARE(rowTexts(m_events), QStringList{QStringLiteral("removed ") + battery});
    const QImage after = grabAndSave(QStringLiteral("devices-qml-battery-unplugged"));
    QVERIFY(!after.isNull());
    QVERIFY(after != before);

    QVERIFY(Hardel::SimulatedMachine().plug(battery));
    QCOMPARE(rowTexts(), QStringList{rowText(battery)});
    QCOMPARE(rowTexts(m_events), QStringList({QStringLiteral("removed ") + battery, QStringLiteral("added ") + battery}));
    verifyNoWarnings();
}

QTEST_MAIN(TestQmlExample)

#include "tst_qmlexample.moc"
