// Lists the machine named by HARDEL_FAKEHW, one device a line (UDI, then icon), unplugs one
// device through the testing API and checks that the application hears of it. Exit code 0 when
// everything holds.

#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/SimulatedMachine>

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: hardel-consumer <udi to unplug>\n";
        return 2;
    }
    const QString victim = args.at(1);

    const QList<Hardel::Device> devices = Hardel::Device::allDevices();
    for (const Hardel::Device &device : devices) {
        QTextStream(stdout) << device.udi() << ' ' << device.icon() << '\n';
    }

    Hardel::SimulatedMachine machine;
    if (!machine.isValid() || !machine.isPresent(victim)) {
        err << "no simulated manager, or it lacks " << victim << '\n';
        return 1;
    }

    QString removed;
    bool validAtRemoval = true;
    QObject::connect(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceRemoved, [&](const QString &udi) {
        removed = udi;
        validAtRemoval = Hardel::Device(udi).isValid();
    });
    const Hardel::Device kept(victim);
    const Hardel::SimulatedMachine::Result result = machine.unplug(victim);
    if (!result || removed != victim || validAtRemoval || kept.isValid()) {
        err << "unplug was not announced as expected: " << result.reason() << '\n';
        return 1;
    }
    if (Hardel::Device::allDevices().size() != devices.size() - 1) {
        err << "the unplugged device is still listed\n";
        return 1;
    }
    // A second unplug fails and says why, in the words the shell prints.
    if (machine.unplug(victim).reason() != QStringLiteral("no device %1 (unknown or unplugged)").arg(victim)) {
        err << "a second unplug did not fail as expected\n";
        return 1;
    }
    return 0;
}
