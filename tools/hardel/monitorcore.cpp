/*
 * Turns the signals of the backend's devices into MonitorEvents and passes the selected ones on as
 * output lines and script commands. start() connects the notifier and watches every present
 * device; after that deviceAdded(), deviceRemoved() and signalled() each build an event, ask
 * selected() and hand it to report(). All three call changeGoesOn() first, which queues one
 * changeOver() for the whole burst of signals. Until that runs, m_matched keeps the query results
 * from before the change and m_matchedNow collects the new ones. A script has to be set before
 * start(), because start() is where its begin() is called.
 */
#include "monitorcore.h"

#include "devicetree.h"
#include "monitorformat.h"
#include "monitorscript.h"
#include "valueformat.h"

#include <Hardel/devicenotifier.h>
#include <Hardel/genericinterface.h>

#include <QtCore/QTextStream>

using namespace Hardel;
using namespace Hardel::Tools;

MonitorCore::MonitorCore(QTextStream *lines, const Options &options, QObject *parent)
    : QObject(parent)
    , m_lines(lines)
    , m_options(options)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_signals(new SignalWatcher([this](const SignalWatcher::Watched &watched, void **arguments) { signalled(watched, arguments); }, this))
{
}

MonitorCore::~MonitorCore() = default;

void MonitorCore::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void MonitorCore::setScript(MonitorScript *script)
{
    m_script = script;
}

bool MonitorCore::start(QString *error)
{
    // Without a query m_predicate stays as constructed, and selected() lets every device through
    // while it is invalid.
    if (!m_options.query.isEmpty()) {
        m_predicate = Predicate::fromString(m_options.query);
        if (!m_predicate.isValid()) {
            *error = QStringLiteral("the query does not parse: %1").arg(m_options.query);
            // Nothing is connected yet at this point, so a failed start leaves no device watched.
            return false;
        }
    }
    DeviceNotifier *notifier = DeviceNotifier::instance();
    connect(notifier, &DeviceNotifier::deviceAdded, this, &MonitorCore::deviceAdded);
    connect(notifier, &DeviceNotifier::deviceRemoved, this, &MonitorCore::deviceRemoved);
    const QList<Device> all = Device::allDevices();
    for (const Device &device : all) {
        watch(device.udi());
        // Seeds the state before the first change. A missing entry counts as false in selected(),
        // so a device whose first change ends its match would otherwise go unreported.
        if (m_predicate.isValid()) {
            m_matched.insert(device.udi(), m_predicate.matches(device));
        }
    }
    if (m_script) {
        m_script->begin(m_clock(), all);
    }
    return true;
}

// A changeOver() still queued does not run once the event loop has stopped, so the script is told
// to write what it holds back.
void MonitorCore::finish()
{
    if (m_script) {
        m_script->finish();
    }
    if (m_lines) {
        m_lines->flush();
    }
}

void MonitorCore::watch(const QString &udi)
{
    Device device(udi);
    if (!device.isValid()) {
        return;
    }
    m_devices.insert(udi, device);
    // In the order the shell watches them, so that a replay connects alike.
    m_signals->watchInterfaces(device);
}

bool MonitorCore::selected(const QString &udi, bool gone)
{
    if (!m_predicate.isValid()) {
        return true;
    }
    // One change sends several signals (a property, then the accessibility that follows from
    // it); all of them belong to a device that matched before the change or matches after it.
    const bool before = m_matched.value(udi, false);
    // Each signal of a change overwrites this entry, while m_matched stays put until changeOver().
    // With a query for mounted volumes, an unmount has before = true and now = false and is still
    // reported; the next change starts from false and stays silent. A removed device is never put
    // to the predicate.
    m_matchedNow.insert(udi, !gone && m_predicate.matches(Device(udi)));
    return before || m_matchedNow.value(udi);
}

void MonitorCore::changeOver()
{
    // Cleared so that the next signal queues a changeOver() of its own.
    m_changeQueued = false;
    if (m_script) {
        m_script->changeOver();
    }
    for (auto it = m_matchedNow.cbegin(); it != m_matchedNow.cend(); ++it) {
        m_matched.insert(it.key(), it.value());
    }
    m_matchedNow.clear();
}

void MonitorCore::deviceAdded(const QString &udi)
{
    // Announced before anything the new device says.
    changeGoesOn();
    MonitorEvent event{m_clock(), udi, QStringLiteral("DeviceNotifier"), "deviceAdded", {}, {}, {}};
    // Done even for a device the query rejects, since a later change may make it match.
    watch(udi);
    if (selected(udi, false)) {
        report(event);
    }
}

void MonitorCore::deviceRemoved(const QString &udi)
{
    changeGoesOn();
    MonitorEvent event{m_clock(), udi, QStringLiteral("DeviceNotifier"), "deviceRemoved", {}, {}, {}};
    m_devices.remove(udi);
    if (selected(udi, true)) {
        report(event);
    }
}

void MonitorCore::signalled(const SignalWatcher::Watched &watched, void **arguments)
{
    changeGoesOn();
    MonitorEvent event{m_clock(), watched.udi, watched.label, watched.signal.name(), {}, {}, {}};
    const QList<QByteArray> names = watched.signal.parameterNames();
    for (int i = 0; i < watched.signal.parameterCount(); ++i) {
        const int type = watched.signal.parameterType(i);
        // The event already carries the UDI in its own field.
        if (names.value(i) == "udi") {
            continue;
        }
        if (event.is("GenericInterface", "propertyChanged") && type == qMetaTypeId<QMap<QString, int>>()) {
            // In Qt's argument array slot 0 is for the return value, so parameter i is at i + 1.
            event.changes = *static_cast<const QMap<QString, int> *>(arguments[i + 1]);
            continue;
        }
        // An unregistered type cannot be read from a raw pointer; the argument keeps its name with
        // an invalid value.
        event.arguments.append({names.value(i), type == QMetaType::UnknownType ? QVariant() : ValueFormat::fromRaw(type, arguments[i + 1])});
    }
    if (!event.changes.isEmpty()) {
        // The values are readable by the time the signal arrives; read them now, as they were.
        const Device device = m_devices.value(watched.udi);
        if (const GenericInterface *generic = device.as<GenericInterface>()) {
            for (auto it = event.changes.cbegin(); it != event.changes.cend(); ++it) {
                if (it.value() != GenericInterface::PropertyRemoved) {
                    event.values.insert(it.key(), generic->property(it.key()));
                }
            }
        }
    }
    if (selected(watched.udi, false)) {
        report(event);
    }
}

void MonitorCore::changeGoesOn()
{
    // Backends send the signals of one change from one call; when control is back in the
    // event loop, that change is over.
    if (!m_changeQueued) {
        // Later signals of the same burst find the flag set and queue nothing more.
        m_changeQueued = true;
        QMetaObject::invokeMethod(this, [this] { changeOver(); }, Qt::QueuedConnection);
    }
}

void MonitorCore::report(const MonitorEvent &event)
{
    if (m_lines) {
        *m_lines << (m_options.json ? MonitorFormat::jsonLine(event) : MonitorFormat::textLine(event)) << '\n';
        // Flushed for each event, so that a reader on a pipe sees it at once.
        m_lines->flush();
    }
    if (m_script) {
        m_script->add(event);
    }
}
