#include "signalprinter.h"

#include "valueformat.h"

#include <QtCore/QTextStream>

using namespace Hardel::Tools;

SignalPrinter::SignalPrinter(QTextStream &out, QObject *parent)
    : QObject(parent)
    , m_out(out)
{
}

int SignalPrinter::takeSlot()
{
    if (!m_free.isEmpty()) {
        return m_free.takeLast();
    }
    m_watched.append(Watched());
    return m_watched.size() - 1;
}

void SignalPrinter::release(QObject *object)
{
    // Qt has dropped the object's connections by now; only the bookkeeping is left.
    const QVector<int> given = m_slots.take(object);
    for (int slot : given) {
        m_watched[slot] = Watched();
        m_free.append(slot);
    }
}

void SignalPrinter::watch(QObject *object, const QMetaObject &base, const QString &label, const QString &udi)
{
    if (!m_slots.contains(object)) {
        connect(object, &QObject::destroyed, this, &SignalPrinter::release);
    }
    QVector<int> &taken = m_slots[object];
    const QMetaObject *mo = object->metaObject();
    for (int i = base.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        // A signal with default arguments also lists its shorter clones; they fire with it.
        if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned)) {
            continue;
        }
        // Each connection gets a pseudo-slot of its own past QObject's methods (the way a
        // signal spy listens), so one handler learns which signal of which object fired.
        const int index = takeSlot();
        if (QMetaObject::connect(object, i, this, QObject::staticMetaObject.methodCount() + index, Qt::DirectConnection)) {
            m_watched[index] = {method, label, udi};
            taken.append(index);
        } else {
            m_free.append(index);
        }
    }
}

int SignalPrinter::qt_metacall(QMetaObject::Call call, int id, void **arguments)
{
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < m_watched.size() && m_watched.at(id).signal.isValid()) {
        print(m_watched.at(id), arguments);
    }
    return -1;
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
