/*
 * Turns each signal emission handed over by the watcher base into one line of text: arguments are
 * rebuilt from Qt's raw pointers by their meta-type, prefixed with their declared names where
 * there are any, and the line is flushed at once.
 */
#include "signalprinter.h"

#include "valueformat.h"

#include <QtCore/QTextStream>

using namespace Hardel::Tools;

SignalPrinter::SignalPrinter(QTextStream &out, QObject *parent)
    : SignalWatcher([this](const Watched &watched, void **arguments) { print(watched, arguments); }, parent)
    , m_out(out)
{
}

void SignalPrinter::print(const Watched &watched, void **arguments)
{
    const QMetaMethod &signal = watched.signal;
    const QList<QByteArray> names = signal.parameterNames();
    QStringList parts;
    bool hasUdi = false;
    for (int i = 0; i < signal.parameterCount(); ++i) {
        const QByteArray name = names.value(i);
        hasUdi = hasUdi || name == "udi";
        const int type = signal.parameterType(i);
        // A type Qt's meta-type system does not know cannot be wrapped in a QVariant, so its
        // declared name stands in; parameter 0 is at arguments[1].
        const QString text = type == QMetaType::UnknownType
                                 ? QStringLiteral("(%1)").arg(QString::fromLatin1(signal.parameterTypes().value(i)))
                                 : ValueFormat::toText(ValueFormat::fromRaw(type, arguments[i + 1]));
        parts << (name.isEmpty() ? text : QString::fromLatin1(name) + QLatin1Char('=') + text);
    }
    m_out << "signal " << watched.label << '.' << signal.name() << '(' << parts.join(QLatin1String(", ")) << ')';
    if (!hasUdi && !watched.udi.isEmpty()) {
        m_out << " on " << ValueFormat::printable(watched.udi);
    }
    m_out << '\n';
    m_out.flush();
}
