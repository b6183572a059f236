#ifndef HARDEL_TESTS_MESSAGECAPTURE_H
#define HARDEL_TESTS_MESSAGECAPTURE_H

// The tests' one way of catching Qt messages: install a MessageCapture, let the code under test
// run, then compare what it caught with what the test expects.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>
#include <utility>

namespace TestCommon
{
/**
 * Records Qt messages of every thread while it lives. With Keep::Problems it drops debug and
 * info output and keeps warnings, criticals and fatals; with Keep::Everything it keeps all. It
 * passes each message on to the handler it replaced when asked to (so that a failing test still
 * shows its messages), and a fatal one always. Captures nest: the last one made records.
 */
class MessageCapture
{
public:
    enum class Keep { Problems, Everything };
    enum class PassOn { No, Yes };

    struct Entry {
        QtMsgType type;
        QString category;
        QString text;
    };

    explicit MessageCapture(Keep keep = Keep::Problems, PassOn passOn = PassOn::Yes)
        : m_keep(keep)
        , m_passOn(passOn)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        m_outer = current();
        current() = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        qInstallMessageHandler(m_previous);
        current() = m_outer;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QList<Entry> entries() const
    {
        const std::lock_guard<std::mutex> lock(mutex());
        return m_entries;
    }
    /// The texts caught so far.
    QStringList texts() const
    {
        QStringList result;
        for (const Entry &entry : entries()) {
            result.append(entry.text);
        }
        return result;
    }
    /// The texts caught so far; the capture starts empty again.
    QStringList take()
    {
        const QStringList result = texts();
        clear();
        return result;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        m_entries.clear();
    }
    /// One line per message, "category: text", for a failure report.
    QString dump() const
    {
        QString all;
        for (const Entry &entry : entries()) {
            all += entry.category + QLatin1String(": ") + entry.text + QLatin1Char('\n');
        }
        return all;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QtMessageHandler previous = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex());
            MessageCapture *capture = current();
            if (!capture) {
                return;
            }
            if (capture->m_keep == Keep::Everything || (type != QtDebugMsg && type != QtInfoMsg)) {
                capture->m_entries.append({type, QString::fromLatin1(context.category), text});
            }
            if (capture->m_passOn == PassOn::Yes || type == QtFatalMsg) {
                previous = capture->m_previous;
            }
        }
        if (previous) {
            previous(type, context, text);
        }
    }

    // A standard mutex: ThreadSanitizer cannot see inside Qt's.
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static MessageCapture *&current()
    {
        static MessageCapture *capture = nullptr;
        return capture;
    }

    const Keep m_keep;
    const PassOn m_passOn;
    MessageCapture *m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    QList<Entry> m_entries;
};
}

#endif
