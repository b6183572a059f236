/*
 * Checks how the UDisks2 client turns requests into D-Bus calls and replies into completions,
 * against a mock service on a private system bus. A test sets the mock's answer for an object path
 * and method, makes a client, sends a request and waits for the recorded outcome. A request the
 * client accepts is expected to complete once and later, never inside the call, while a refused
 * one returns false and completes not at all. The mock is shared between tests: init starts it
 * when none is running and otherwise resets it, so a test that stops it has to clear m_mock.
 */
#include "../../common/privatesystembus.h"

#include <Hardel/private/dbusservice.h>
#include <Hardel/private/udisks2client.h>

#include <QtCore/QProcess>
#include <QtDBus/QDBusMessage>
#include <QtTest/QtTest>

#include <memory>

using Hardel::Backends::Linux::DBusService;
using Hardel::Backends::Linux::UDisks2Client;

namespace
{
const QString udisks = QStringLiteral("org.freedesktop.UDisks2");
const QString stickDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/Stick");
const QString dvdDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/DVD");
// sdb1 and sdb2 share one drive, sr0 has another, and loop0 has "/", the path UDisks2 uses for "no
// drive".
const QByteArray blocks = "{\"blocks\": {\"sdb1\": \"/org/freedesktop/UDisks2/drives/Stick\","
                          " \"sdb2\": \"/org/freedesktop/UDisks2/drives/Stick\","
                          " \"sr0\": \"/org/freedesktop/UDisks2/drives/DVD\", \"loop0\": \"/\"}}";

// What one request delivered: every completion is recorded, so a second one shows.
struct Outcome {
    int completions = 0;
    // NoError is also the starting value, so it means something only once completions is above 0.
    Hardel::ErrorType error = Hardel::NoError;
    QVariant data;
};

// The callback shares ownership of the outcome, so a completion that comes after the test has
// returned still writes to memory that exists.
UDisks2Client::Completion recordInto(const std::shared_ptr<Outcome> &outcome)
{
    return [outcome](Hardel::ErrorType error, const QVariant &data) {
        ++outcome->completions;
        outcome->error = error;
        outcome->data = data;
    };
}

// Globals, because a Qt message handler is a plain function and cannot carry state of its own.
int warningCount = 0;
QtMessageHandler previousHandler = nullptr;
void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Hardel: UDisks2")))
        ++warningCount;
    // Each message is passed on, so the test log stays complete. previousHandler has to be set
    // before a message arrives here.
    previousHandler(type, context, message);
}
}

class TestUDisks2Client : public QObject
{
    Q_OBJECT

private:
    PrivateSystemBus m_bus;
    // Null while no mock is running.
    QProcess *m_mock = nullptr;

    // A call on the mock's steering interface (a plain message: no introspection round trip).
    QDBusMessage steer(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(udisks, QStringLiteral("/org/brunto/HardelTest"),
                                                           QStringLiteral("org.brunto.HardelTest.UDisks2"), method);
        call.setArguments(arguments);
        return m_bus.control().call(call);
    }
    // With hold the mock keeps the reply until release(); without an error name the call succeeds.
    // A failed check leaves just this helper, not the test that called it.
    void setAnswer(const QString &path, const QString &method, bool hold, const QString &errorName,
                   const QString &message = QString())
    {
        const QDBusMessage reply = steer(QStringLiteral("SetAnswer"), {path, method, hold, errorName, message});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }
    // The number of calls the mock is keeping back. A failed query reads as 0, so a test waiting
    // for 1 goes on waiting.
    uint held()
    {
        return steer(QStringLiteral("Held")).arguments().value(0).toUInt();
    }
    // Counts what reached the service at one object path, which shows both where a call went and
    // whether it was repeated.
    uint calls(const QString &path, const QString &method)
    {
        return steer(QStringLiteral("Calls"), {path, method}).arguments().value(0).toUInt();
    }
    void release()
    {
        steer(QStringLiteral("Release"));
    }
    void startMock()
    {
        m_mock = m_bus.startMock(QStringLiteral(HARDEL_TEST_DATA "/dbusmock/udisks2.py"), udisks, blocks);
        QVERIFY2(m_mock, qPrintable(m_bus.errorString()));
    }
    // Waits for the client's first answer from the bus: is the service there?
    void settle(UDisks2Client &client, DBusService::Presence expected)
    {
        // The client keeps its watcher of the service as a child object, which is the way to its
        // presence from outside.
        auto *service = client.findChild<DBusService *>();
        QVERIFY(service);
        // The answer comes through the event loop, so a new client knows nothing yet. A failure
        // here ends just this helper, so callers check currentTestFailed afterwards.
        QTRY_VERIFY(service->presence() == expected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = PrivateSystemBus::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
    }

    // One mock for the tests that leave it running, reset between them.
    void init()
    {
        if (!m_mock) {
            // A new mock has nothing to reset.
            startMock();
            return;
        }
        // Without the reset, held calls, set answers and call counts would carry over, and checks
        // for exactly one call would fail.
        QCOMPARE(steer(QStringLiteral("Reset")).type(), QDBusMessage::ReplyMessage);
    }

    void cleanupTestCase()
    {
        if (m_mock)
            m_bus.stopMock(m_mock);
    }

    void objectPathEscaping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addRow("plain") << "sdb1" << "/org/freedesktop/UDisks2/block_devices/sdb1";
        // D-Bus path elements allow only letters, digits and underscores, so other characters
        // become "_" and two hex digits: "-" is 0x2d, which turns dm-0 into dm_2d0.
        QTest::addRow("dash escaped in lower-case hex") << "dm-0" << "/org/freedesktop/UDisks2/block_devices/dm_2d0";
        QTest::addRow("underscore kept") << "md_x" << "/org/freedesktop/UDisks2/block_devices/md_x";
        // "." is 0x2e and ":" is 0x3a, giving a_2eb_3ac.
        QTest::addRow("dot and colon") << "a.b:c" << "/org/freedesktop/UDisks2/block_devices/a_2eb_3ac";
    }
    void objectPathEscaping()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(UDisks2Client::blockObjectPath(name), path);
    }

    // Every way the service answers, for each of the three actions.
    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<int>("expected");
        const struct {
            const char *name;
            const char *errorName;
            Hardel::ErrorType expected;
        } rows[] = {
            {"success", "", Hardel::NoError},
            {"not authorised", "org.freedesktop.UDisks2.Error.NotAuthorized", Hardel::UnauthorizedOperation},
            {"not authorised, can obtain", "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", Hardel::UnauthorizedOperation},
            {"authentication dismissed", "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", Hardel::UserCanceled},
            {"cancelled", "org.freedesktop.UDisks2.Error.Cancelled", Hardel::UserCanceled},
            {"busy", "org.freedesktop.UDisks2.Error.DeviceBusy", Hardel::DeviceBusy},
            {"option not permitted", "org.freedesktop.UDisks2.Error.OptionNotPermitted", Hardel::InvalidOption},
            {"other UDisks2 error", "org.freedesktop.UDisks2.Error.Failed", Hardel::OperationFailed},
            {"foreign error name", "com.example.Whatever", Hardel::OperationFailed},
        };
        // Three actions with nine answers each make 27 cases, named like "mount: busy".
        for (const char *action : {"mount", "unmount", "eject"}) {
            for (const auto &row : rows)
                QTest::addRow("%s: %s", action, row.name) << action << row.errorName << int(row.expected);
        }
    }
    void answers()
    {
        QFETCH(QString, action);
        QFETCH(QString, errorName);
        QFETCH(int, expected);
        const QString blockPath = UDisks2Client::blockObjectPath(QStringLiteral("sdb1"));
        const QString method = action == QLatin1String("mount") ? QStringLiteral("Mount")
                             : action == QLatin1String("unmount") ? QStringLiteral("Unmount")
                                                                  : QStringLiteral("Eject");
        // The answer has to be set where the call will arrive: Eject goes to the drive of sdb1,
        // the other two to the block device itself.
        const QString path = method == QLatin1String("Eject") ? stickDrive : blockPath;
        setAnswer(path, method, false, errorName, QStringLiteral("the service says no"));

        UDisks2Client client(QDBusConnection::systemBus());
        auto outcome = std::make_shared<Outcome>();
        bool accepted = false;
        if (method == QLatin1String("Mount"))
            accepted = client.mount(QStringLiteral("sdb1"), nullptr, recordInto(outcome));
        else if (method == QLatin1String("Unmount"))
            accepted = client.unmount(QStringLiteral("sdb1"), nullptr, recordInto(outcome));
        else
            accepted = client.eject(QStringLiteral("sdb1"), nullptr, recordInto(outcome));
        QVERIFY(accepted);
        QCOMPARE(outcome->completions, 0); // never inside the call
        // The completion needs the event loop, which runs only from here on.
        QTRY_COMPARE(outcome->completions, 1);
        QCOMPARE(int(outcome->error), expected);
        // What data holds depends on the outcome: the service's message after an error, the mount
        // point after a mount, and nothing after a successful unmount or eject.
        if (!errorName.isEmpty())
            QCOMPARE(outcome->data.toString(), QStringLiteral("the service says no"));
        else if (method == QLatin1String("Mount"))
            QCOMPARE(outcome->data.toString(), QStringLiteral("/media/hardel/sdb1"));
        else
            QVERIFY(!outcome->data.isValid());
        // One call for one request, also after an error: the client does not try again by itself.
        QCOMPARE(calls(path, method), 1u);
        QCOMPARE(client.pendingCount(), 0);
    }

    void ejectGoesToTheBlocksDrive()
    {
        UDisks2Client client(QDBusConnection::systemBus());
        auto outcome = std::make_shared<Outcome>();
        // The caller names a block device, and the client has to find that block's drive before it
        // can eject.
        QVERIFY(client.eject(QStringLiteral("sr0"), nullptr, recordInto(outcome)));
        QTRY_COMPARE(outcome->completions, 1);
        QCOMPARE(outcome->error, Hardel::NoError);
        QCOMPARE(calls(dvdDrive, QStringLiteral("Eject")), 1u);
        QCOMPARE(calls(stickDrive, QStringLiteral("Eject")), 0u);
    }

    void ejectWithoutDriveFails()
    {
        UDisks2Client client(QDBusConnection::systemBus());
        auto outcome = std::make_shared<Outcome>();
        // Accepted although it cannot work: that loop0 has no drive turns out only after asking
        // the service, so the failure comes through the completion.
        QVERIFY(client.eject(QStringLiteral("loop0"), nullptr, recordInto(outcome)));
        QTRY_COMPARE(outcome->completions, 1);
        QCOMPARE(outcome->error, Hardel::OperationFailed);
        // The message names the block device, so a user can tell which one could not be ejected.
        QVERIFY(outcome->data.toString().contains(QLatin1String("loop0")));
    }

    void unknownBlockFails()
    {
        UDisks2Client client(QDBusConnection::systemBus());
        auto outcome = std::make_shared<Outcome>();
        // The mock was given no sdz9, so the failure comes from the service's side and not from a
        // check before the call.
        QVERIFY(client.mount(QStringLiteral("sdz9"), nullptr, recordInto(outcome)));
        QTRY_COMPARE(outcome->completions, 1);
        QCOMPARE(outcome->error, Hardel::OperationFailed);
        QVERIFY(!outcome->data.toString().isEmpty());
    }

    void serviceAbsent()
    {
        m_bus.stopMock(m_mock);
        m_mock = nullptr;
        warningCount = 0;
        // Installed before the client is made, so a warning from its constructor would be counted
        // too.
        previousHandler = qInstallMessageHandler(countWarnings);
        auto client = std::make_unique<UDisks2Client>(QDBusConnection::systemBus());
        settle(*client, DBusService::Presence::Absent);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(client->isKnownUnavailable());
        auto outcome = std::make_shared<Outcome>();
        // Once the service is known to be absent, the request is refused on the spot: false, and
        // no completion later.
        QVERIFY(!client->mount(QStringLiteral("sdb1"), nullptr, recordInto(outcome)));
        QVERIFY(!client->unmount(QStringLiteral("sdb1"), nullptr, recordInto(outcome)));
        QVERIFY(!client->eject(QStringLiteral("sr0"), nullptr, recordInto(outcome)));
        qInstallMessageHandler(previousHandler);
        QCOMPARE(warningCount, 1); // the reason, once
        QCOMPARE(client->pendingCount(), 0);
        // Gives a completion queued by mistake the chance to arrive before the count is checked.
        QTest::qWait(0);
        QCOMPARE(outcome->completions, 0);
    }

    // Before the bus has said whether the service is there, the call goes out and the bus refuses it.
    void serviceAbsentBeforeTheFirstAnswer()
    {
        m_bus.stopMock(m_mock);
        m_mock = nullptr;
        // No settle() here: the request has to leave before the client knows whether the service
        // is there.
        UDisks2Client client(QDBusConnection::systemBus());
        auto outcome = std::make_shared<Outcome>();
        QVERIFY(client.mount(QStringLiteral("sdb1"), nullptr, recordInto(outcome)));
        QTRY_COMPARE(outcome->completions, 1);
        QCOMPARE(outcome->error, Hardel::OperationFailed);
    }

    void serviceComingBack()
    {
        m_bus.stopMock(m_mock);
        m_mock = nullptr;
        auto client = std::make_unique<UDisks2Client>(QDBusConnection::systemBus());
        // The client has to have seen the absence first, or the change back to available would not
        // be tested.
        settle(*client, DBusService::Presence::Absent);
        QVERIFY(!QTest::currentTestFailed());
        startMock();
        QTRY_VERIFY(!client->isKnownUnavailable());
        auto outcome = std::make_shared<Outcome>();
        QVERIFY(client->mount(QStringLiteral("sdb1"), nullptr, recordInto(outcome)));
        QTRY_COMPARE(outcome->completions, 1);
        QCOMPARE(outcome->error, Hardel::NoError);
    }

    void noBus()
    {
        // A named connection to a socket that does not exist, kept apart from the shared system
        // bus connection.
        const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/hardel-bus"),
                                                                      QStringLiteral("hardel-nowhere"));
        QVERIFY(!nowhere.isConnected());
        UDisks2Client client(nowhere);
        // No waiting is needed: without a bus the answer is known from the start.
        QVERIFY(client.isKnownUnavailable());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Hardel: UDisks2.*no D-Bus system bus")));
        QVERIFY(!client.mount(QStringLiteral("sdb1"), nullptr, [](Hardel::ErrorType, const QVariant &) {}));
        // Takes the name out of Qt's list of connections. The copies held here and by the client
        // keep the object itself valid until they are gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("hardel-nowhere"));
    }

    void serviceVanishesMidRequest()
    {
        const QString path = UDisks2Client::blockObjectPath(QStringLiteral("sdb1"));
        setAnswer(path, QStringLiteral("Mount"), true, QString());
        auto client = std::make_unique<UDisks2Client>(QDBusConnection::systemBus());
        // Started from a known presence, so the loss below is a change the client has to notice.
        settle(*client, DBusService::Presence::Present);
        QVERIFY(!QTest::currentTestFailed());
        auto outcome = std::make_shared<Outcome>();
        QVERIFY(client->mount(QStringLiteral("sdb1"), nullptr, recordInto(outcome)));
        // The service must already hold the call, or it would disappear before the request and not
        // during it.
        QTRY_COMPARE(held(), 1u);
        m_bus.stopMock(m_mock, true);
        m_mock = nullptr;
        QTRY_COMPARE(outcome->completions, 1);
        QCOMPARE(outcome->error, Hardel::OperationFailed);
        QCOMPARE(client->pendingCount(), 0);
        QTRY_VERIFY(client->isKnownUnavailable());
        // Checked again because a lost service shows itself twice, as a failed call and as a
        // change of presence, and the second must not complete the request once more.
        QCOMPARE(outcome->completions, 1);
    }

    // The service keeps the call and answers only after the client has given up: one completion.
    void replyTimeout()
    {
        const QString path = UDisks2Client::blockObjectPath(QStringLiteral("sdb1"));
        setAnswer(path, QStringLiteral("Unmount"), true, QString());
        UDisks2Client client(QDBusConnection::systemBus());
        QCOMPARE(client.replyTimeout(), UDisks2Client::DefaultReplyTimeout);
        // 300 ms instead of the default, so the client gives up within the time the test is ready
        // to wait.
        client.setReplyTimeout(300);
        auto outcome = std::make_shared<Outcome>();
        QVERIFY(client.unmount(QStringLiteral("sdb1"), nullptr, recordInto(outcome)));
        QTRY_COMPARE(held(), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(outcome->completions, 1, 10000);
        QCOMPARE(outcome->error, Hardel::OperationFailed);
        // Sends the answer to a request the client has already reported as failed.
        release();
        QCOMPARE(held(), 0u);
        // The late answer travels the same connection as a fresh request, ahead of its reply.
        auto probe = std::make_shared<Outcome>();
        // Replaces the held answer, so the probe is answered at once.
        setAnswer(path, QStringLiteral("Unmount"), false, QString());
        QVERIFY(client.unmount(QStringLiteral("sdb1"), nullptr, recordInto(probe)));
        QTRY_COMPARE(probe->completions, 1);
        // The probe's reply came behind the late one, so the late one has been dealt with by now
        // and did not complete the request again.
        QCOMPARE(outcome->completions, 1);
        QCOMPARE(client.pendingCount(), 0);
    }

    void goneContextGetsNoCompletion()
    {
        const QString path = UDisks2Client::blockObjectPath(QStringLiteral("sdb1"));
        setAnswer(path, QStringLiteral("Mount"), true, QString());
        UDisks2Client client(QDBusConnection::systemBus());
        auto outcome = std::make_shared<Outcome>();
        // A plain pointer because the test deletes it in the middle of the request.
        auto *context = new QObject;
        QVERIFY(client.mount(QStringLiteral("sdb1"), context, recordInto(outcome)));
        QTRY_COMPARE(held(), 1u);
        // Has to happen before release(), so that the answer finds the context gone.
        delete context;
        release();
        // The request stays on the books until its reply comes and is then removed, although
        // nobody is told.
        QTRY_COMPARE(client.pendingCount(), 0);
        QCOMPARE(outcome->completions, 0);
    }

    // Hundreds of requests back to back: each completes once, with its own answer, nothing left over.
    void requestStorm()
    {
        const QString sdb1 = UDisks2Client::blockObjectPath(QStringLiteral("sdb1"));
        const QString sdb2 = UDisks2Client::blockObjectPath(QStringLiteral("sdb2"));
        // Only this pairing fails, so an answer delivered to the wrong request shows as a wrong
        // error.
        setAnswer(sdb2, QStringLiteral("Unmount"), false, QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"));
        UDisks2Client client(QDBusConnection::systemBus());
        constexpr int count = 400;
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < count; ++i) {
            outcomes.push_back(std::make_shared<Outcome>());
            // The lowest bit of i picks the block and the next one the action, so four requests
            // cover each pairing: 0 mounts sdb1, 1 mounts sdb2, 2 unmounts sdb1, 3 unmounts sdb2.
            const QString block = i % 2 ? QStringLiteral("sdb2") : QStringLiteral("sdb1");
            const bool accepted = (i / 2) % 2 ? client.unmount(block, nullptr, recordInto(outcomes.back()))
                                              : client.mount(block, nullptr, recordInto(outcomes.back()));
            QVERIFY(accepted);
        }
        // The loop above never returns to the event loop, so no request can have completed yet.
        QCOMPARE(client.pendingCount(), count);
        QTRY_COMPARE_WITH_TIMEOUT(client.pendingCount(), 0, 30000);
        int busy = 0;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(outcomes[size_t(i)]->completions, 1);
            // True for i = 3, 7, 11 and so on, following the pattern of the sending loop.
            const bool unmountOfSdb2 = i % 2 && (i / 2) % 2;
            QVERIFY2(outcomes[size_t(i)]->error == (unmountOfSdb2 ? Hardel::DeviceBusy : Hardel::NoError), qPrintable(outcomes[size_t(i)]->data.toString()));
            busy += unmountOfSdb2;
        }
        // A quarter of 400 is 100, which guards against a check above that never met the busy
        // case.
        QCOMPARE(busy, count / 4);
        // The service's own count matches too: no request was lost on the way, and none was sent
        // twice.
        QCOMPARE(calls(sdb1, QStringLiteral("Mount")) + calls(sdb1, QStringLiteral("Unmount"))
                     + calls(sdb2, QStringLiteral("Mount")) + calls(sdb2, QStringLiteral("Unmount")),
                 uint(count));
    }
};

QTEST_GUILESS_MAIN(TestUDisks2Client)
#include "tst_udisks2client.moc"
