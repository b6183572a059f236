#ifndef HARDEL_TESTS_PREDICATETESTHELPERS_H
#define HARDEL_TESTS_PREDICATETESTHELPERS_H

// Shared by the predicate tests: a structural dump of a predicate (so that a test sees value
// types the printer hides) and a recorder of the messages logged while it is alive.

#include <Hardel/predicate.h>

#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <mutex>

namespace PredicateTest
{
inline QString dumpValue(const QVariant &value)
{
    QString text = QLatin1String(value.typeName() ? value.typeName() : "invalid") + QLatin1Char(':');
    if (value.type() == QVariant::StringList) {
        return text + QLatin1Char('[') + value.toStringList().join(QLatin1Char('|')) + QLatin1Char(']');
    }
    return text + value.toString();
}

/// "invalid", "is 12", "12.chargePercent == int:50", "and(is 12,is 2)", ...
inline QString dump(const Hardel::Predicate &p)
{
    using Hardel::Predicate;
    if (!p.isValid()) {
        return QStringLiteral("invalid");
    }
    switch (p.type()) {
    case Predicate::AndMatch:
    case Predicate::OrMatch:
        return QLatin1String(p.type() == Predicate::AndMatch ? "and(" : "or(") + dump(p.firstOperand())
            + QLatin1Char(',') + dump(p.secondOperand()) + QLatin1Char(')');
    case Predicate::InterfaceMatch:
        return QStringLiteral("is ") + QString::number(int(p.interfaceType()));
    case Predicate::PropertyMatch:
        return QString::number(int(p.interfaceType())) + QLatin1Char('.') + p.propertyName()
            + QLatin1String(p.comparisonOperator() == Predicate::EqualTo ? " == " : " & ")
            + dumpValue(p.matchingValue());
    }
    return QStringLiteral("kind %1").arg(int(p.type()));
}

/**
 * Records every message logged (from any thread) while it lives, and passes each on to the
 * handler that was installed before, so that QTest::ignoreMessage keeps working.
 */
class MessageRecorder
{
public:
    /// With @p forward false, messages are only recorded, not shown.
    explicit MessageRecorder(bool forward = true)
        : m_forward(forward)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        instance() = this;
        m_previous = qInstallMessageHandler(&MessageRecorder::handler);
    }
    ~MessageRecorder()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    QStringList messages() const
    {
        const std::lock_guard<std::mutex> lock(mutex());
        return m_messages;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex());
            if (MessageRecorder *self = instance()) {
                self->m_messages.append(message);
                previous = self->m_forward ? self->m_previous : nullptr;
            }
        }
        if (previous) {
            previous(type, context, message);
        }
    }
    // A standard mutex rather than QMutex, whose uncontended path the thread sanitizer cannot see.
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static MessageRecorder *&instance()
    {
        static MessageRecorder *current = nullptr;
        return current;
    }

    const bool m_forward;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};
}

#endif
