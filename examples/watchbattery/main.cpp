// Watches the batteries of the machine and prints every change of their charge, warning when a
// discharging battery runs low. Batteries plugged in later are watched too.
//
//   HARDEL_FAKEHW=examples/machines/example.xml ./watchbattery
//       runs until interrupted; nothing changes a simulated battery unless a driver does, so:
//   HARDEL_FAKEHW=examples/machines/example.xml ./watchbattery --simulate
//       drains the simulated battery, plugs the charger in and quits when it is full.

#include "simulateddrain.h"

#include <Hardel/Battery>
#include <Hardel/Device>
#include <Hardel/DeviceNotifier>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QTextStream>

namespace
{
constexpr int lowCharge = 20;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString stateName(int state)
{
    return QString::fromLatin1(QMetaEnum::fromType<Hardel::Battery::ChargeState>().valueToKey(state));
}

void watch(Hardel::Device device)
{
    Hardel::Battery *battery = device.as<Hardel::Battery>();
    if (!battery) {
        return;
    }
    out() << device.udi() << ": " << battery->chargePercent() << " %, " << stateName(battery->chargeState()) << Qt::endl;

    // The battery object belongs to its device: the connections end by themselves when the
    // device is removed, and a device that comes back is watched anew from deviceAdded.
    //! [follow]
    QObject::connect(battery, &Hardel::Battery::chargePercentChanged, battery, [battery](int percent, const QString &udi) {
        out() << udi << ": charge " << percent << " %" << Qt::endl;
        if (percent < lowCharge && battery->chargeState() == Hardel::Battery::Discharging) {
            out() << udi << ": low battery" << Qt::endl;
        }
    });
    QObject::connect(battery, &Hardel::Battery::chargeStateChanged, battery, [](int state, const QString &udi) {
        out() << udi << ": " << stateName(state) << Qt::endl;
    });
    //! [follow]
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Prints every change of the batteries' charge."));
    options.addHelpOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Drain and recharge the simulated battery, then quit."));
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("Milliseconds between simulated steps."),
                                      QStringLiteral("ms"), QStringLiteral("300"));
    options.addOption(simulate);
    options.addOption(interval);
    options.process(app);

    const QList<Hardel::Device> batteries = Hardel::Device::listFromType(Hardel::DeviceInterface::Battery);
    if (batteries.isEmpty() && !options.isSet(simulate)) {
        QTextStream(stderr) << "No battery yet; waiting for one. (Is HARDEL_FAKEHW set?)\n";
    }
    for (const Hardel::Device &device : batteries) {
        watch(device);
    }
    QObject::connect(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceAdded,
                     [](const QString &udi) { watch(Hardel::Device(udi)); });
    QObject::connect(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceRemoved, [](const QString &udi) {
        out() << udi << ": removed" << Qt::endl;
    });

    if (options.isSet(simulate)) {
        if (batteries.isEmpty()) {
            QTextStream(stderr) << "No battery to simulate. Set HARDEL_FAKEHW to a machine with one.\n";
            return 1;
        }
        auto *drain = new SimulatedDrain(batteries.first(), options.value(interval).toInt(), &app);
        if (!drain->start()) {
            QTextStream(stderr) << batteries.first().udi() << " is not a simulated battery.\n";
            return 1;
        }
        QObject::connect(drain, &SimulatedDrain::finished, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
