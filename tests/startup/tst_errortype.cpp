// The error enumeration is known to the meta-type system by name as soon as the library is
// loaded, before any of its functions runs, so that signals carrying it can be queued.

#include <Hardel/errortype.h>

#include "messagecapture.h"

#include <QtCore/QMetaType>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <memory>

namespace
{
// Stands in for a storage access: the completion signal, declared as the library declares it.
class Emitter : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void setupDone(Hardel::ErrorType error, const QVariant &errorData, const QString &udi);
};

// Lives in a worker thread; the fields are read once that thread has finished.
class Receiver : public QObject
{
    Q_OBJECT
public:
    Hardel::ErrorType error = Hardel::NoError;
    QVariant errorData;
    QString udi;
    QThread *thread = nullptr;

    bool hasReceived() const
    {
        QMutexLocker locker(&m_mutex);
        return m_received;
    }

public Q_SLOTS:
    void onSetupDone(Hardel::ErrorType e, const QVariant &data, const QString &u)
    {
        error = e;
        errorData = data;
        udi = u;
        thread = QThread::currentThread();
        QMutexLocker locker(&m_mutex);
        m_received = true;
    }

private:
    mutable QMutex m_mutex;
    bool m_received = false;
};

std::unique_ptr<TestCommon::MessageCapture> messages;
}

class TestErrorType : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registeredAtLoad();
    void queuedToAnotherThread_data();
    void queuedToAnotherThread();

private:
    int m_idAtStart = 0;
};

void TestErrorType::initTestCase()
{
    // First thing, before anything here could register the type itself.
    m_idAtStart = QMetaType::type("Hardel::ErrorType");
    messages.reset(new TestCommon::MessageCapture(TestCommon::MessageCapture::Keep::Everything));
}

void TestErrorType::registeredAtLoad()
{
    QVERIFY2(m_idAtStart != QMetaType::UnknownType, "loading the library did not register Hardel::ErrorType");
    QCOMPARE(QByteArray(QMetaType::typeName(m_idAtStart)), QByteArray("Hardel::ErrorType"));
    QCOMPARE(QMetaType::sizeOf(m_idAtStart), 4);
    const QMetaType::TypeFlags flags = QMetaType::typeFlags(m_idAtStart);
    QVERIFY(flags.testFlag(QMetaType::IsEnumeration));
    QVERIFY(flags.testFlag(QMetaType::MovableType));
    // The template route names the same type; it must not make a second one.
    QCOMPARE(qMetaTypeId<Hardel::ErrorType>(), m_idAtStart);
}

void TestErrorType::queuedToAnotherThread_data()
{
    QTest::addColumn<Qt::ConnectionType>("connectionType");
    QTest::addColumn<Hardel::ErrorType>("error");
    // Queued connections resolve argument types at connect time, automatic ones when emitting.
    QTest::addRow("queued") << Qt::QueuedConnection << Hardel::DeviceBusy;
    QTest::addRow("automatic") << Qt::AutoConnection << Hardel::MissingDriver;
}

void TestErrorType::queuedToAnotherThread()
{
    QFETCH(Qt::ConnectionType, connectionType);
    QFETCH(Hardel::ErrorType, error);

    QThread worker;
    worker.start();
    Receiver receiver;
    receiver.moveToThread(&worker);
    const auto stopWorker = qScopeGuard([&worker] {
        worker.quit();
        worker.wait();
    });
    Emitter emitter;

    // By signature text, the way the library connects these signals.
    QVERIFY(QObject::connect(&emitter, SIGNAL(setupDone(Hardel::ErrorType, QVariant, QString)), &receiver,
                             SLOT(onSetupDone(Hardel::ErrorType, QVariant, QString)), connectionType));
    Q_EMIT emitter.setupDone(error, QVariant(QStringLiteral("busy")), QStringLiteral("/fake/sda1"));
    QTRY_VERIFY(receiver.hasReceived());
    worker.quit();
    worker.wait(); // the receiver's fields are safe to read from here on

    QCOMPARE(receiver.error, error);
    QCOMPARE(receiver.errorData, QVariant(QStringLiteral("busy")));
    QCOMPARE(receiver.udi, QStringLiteral("/fake/sda1"));
    QCOMPARE(receiver.thread, &worker);
    QCOMPARE(messages->texts(), QStringList());
}

QTEST_GUILESS_MAIN(TestErrorType)
#include "tst_errortype.moc"
