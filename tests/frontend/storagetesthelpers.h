#ifndef HARDEL_TESTS_STORAGETESTHELPERS_H
#define HARDEL_TESTS_STORAGETESTHELPERS_H

// Reaching behind the frontend in the storage tests: the simulated manager of the calling
// thread, the backend object behind a typed interface, and a log of Qt messages.

#include <Hardel/SimulatedMachine>
#include <Hardel/deviceinterface.h>
#include <Hardel/private/fakemanager.h>

#include <QtCore/QList>
#include <QtCore/QString>

namespace StorageTest
{
/// The simulated manager loaded by the calling thread's registry, or null.
inline Hardel::Backends::Fake::FakeManager *fakeManager()
{
    return Hardel::SimulatedMachine().manager();
}

/// The backend capability object behind @p iface (null once it is gone).
struct BackendOf {
    static QObject *get(const Hardel::DeviceInterface *iface) { return Hardel::SimulatedMachine::backendObject(iface); }
};

/// Collects every Qt message while it lives (and passes nothing on).
class MessageLog
{
public:
    struct Entry {
        QtMsgType type;
        QString category;
        QString text;
    };

    MessageLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QList<Entry> entries;

    QString dump() const
    {
        QString all;
        for (const Entry &e : entries) {
            all += e.category + QLatin1String(": ") + e.text + QLatin1Char('\n');
        }
        return all;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current) {
            s_current->entries.append({type, QString::fromLatin1(context.category), text});
        }
    }

    inline static MessageLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};
}

#endif
