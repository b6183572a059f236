// The library loaded by a worker thread while the application runs: its catalogue must arrive
// in the application thread, once, when that thread's event loop runs. This executable is
// linked without a dependency on the library; the test loads it itself.

#include "catalogues.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <dlfcn.h>

namespace
{
// The storage drive's description as the library asks for it, without calling the library.
QString storageDriveText()
{
    return QCoreApplication::translate("Hardel::DeviceInterface", "Storage Drive", "Storage Drive device type");
}
}

class TestThreadedLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loadFromWorkerThread();
    void staysLoaded();

private:
    void *m_handle = nullptr;
};

void TestThreadedLoad::initTestCase()
{
    QVERIFY2(!dlopen(HARDEL_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD),
             "the library is already loaded: the executable must not depend on it");
    QCOMPARE(QMetaType::type("Hardel::ErrorType"), int(QMetaType::UnknownType));
}

void TestThreadedLoad::loadFromWorkerThread()
{
    QThread *worker = QThread::create([this] { m_handle = dlopen(HARDEL_LIBRARY_FILE, RTLD_NOW); });
    worker->start();
    worker->wait();
    delete worker;
    QVERIFY2(m_handle, dlerror());
    QVERIFY(QMetaType::type("Hardel::ErrorType") != QMetaType::UnknownType);

    // Nothing may be loaded from the worker thread.
    QCOMPARE(loadedCatalogues(QStringLiteral(HARDEL_SHARE_BUILD_DIR)), QStringList());
    QCOMPARE(storageDriveText(), QStringLiteral("Storage Drive"));

    QCoreApplication::processEvents();
    QCOMPARE(loadedCatalogues(QStringLiteral(HARDEL_SHARE_BUILD_DIR)), QStringList{QStringLiteral("de")});
    QCOMPARE(storageDriveText(), QStringLiteral("Speicherlaufwerk"));

    // Once only: more event processing, the loader's deletion included, loads nothing more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(loadedCatalogues(QStringLiteral(HARDEL_SHARE_BUILD_DIR)), QStringList{QStringLiteral("de")});
}

void TestThreadedLoad::staysLoaded()
{
    if (!m_handle) {
        QSKIP("the library could not be loaded");
    }
    // The application keeps the library's pre-routine and objects; unmapping it would leave
    // them dangling.
    QCOMPARE(dlclose(m_handle), 0);
    void *again = dlopen(HARDEL_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(again);
    dlclose(again);
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &languageChange);
    QCOMPARE(loadedCatalogues(QStringLiteral(HARDEL_SHARE_BUILD_DIR)), QStringList{QStringLiteral("de")});
}

QTEST_GUILESS_MAIN(TestThreadedLoad)
#include "tst_threadedload.moc"
