// Mounts a volume, waits until it is accessible and prints where; with --unmount, the reverse.
//
//   HARDEL_FAKEHW=examples/machines/example.xml ./mountvolume home
//   HARDEL_FAKEHW=examples/machines/example.xml ./mountvolume --unmount /org/brunto/hardel/fakehw/volume_label_USBSTICK
//
// The volume is named by its UDI or its label. A backend may mount at once (the simulated one
// does, announcing the change before setup() returns) or later; the program handles both.

#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/Predicate>
#include <Hardel/StorageAccess>
#include <Hardel/StorageVolume>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

using Hardel::Device;
using Hardel::DeviceInterface;
using Hardel::Predicate;
using Hardel::StorageAccess;

namespace
{
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// The volume with that UDI, or else the mountable file system with that label.
Device findVolume(const QString &name)
{
    const Device byUdi(name);
    if (byUdi.is<StorageAccess>()) {
        return byUdi;
    }
    // Built in code rather than from text, so that any label works, quotes included.
    const Predicate labelled = Predicate(DeviceInterface::StorageAccess)
        & Predicate(DeviceInterface::StorageVolume, QStringLiteral("label"), name);
    return Device::listFromQuery(labelled).value(0);
}

// Mounts (or, with mount false, unmounts) and waits for the change; 0 on success.
int changeAccess(Device device, bool mount, int timeoutMs)
{
    StorageAccess *access = device.as<StorageAccess>();
    if (access->isAccessible() == mount) {
        out() << device.udi() << (mount ? " is already mounted" : " is not mounted") << Qt::endl;
        return 0;
    }
    //! [mount]
    QEventLoop loop;
    QObject::connect(access, &StorageAccess::accessibilityChanged, &loop, [&loop, mount](bool accessible, const QString &udi) {
        out() << udi << ": accessibility changed to " << (accessible ? "accessible" : "not accessible") << Qt::endl;
        if (accessible == mount) {
            loop.exit(0);
        }
    });
    // Backends that mount later report failures here; the simulated one never sends it.
    const auto done = [&loop](Hardel::ErrorType error, const QVariant &errorData, const QString &udi) {
        if (error != Hardel::NoError) {
            err() << udi << ": failed (" << int(error) << ") " << errorData.toString() << Qt::endl;
            loop.exit(1);
        }
    };
    QObject::connect(access, mount ? &StorageAccess::setupDone : &StorageAccess::teardownDone, &loop, done);
    // The device may go away while we wait; its interface is deleted then.
    QObject::connect(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceRemoved, &loop,
                     [&loop, udi = device.udi()](const QString &removed) {
                         if (removed == udi) {
                             err() << udi << ": removed" << Qt::endl;
                             loop.exit(1);
                         }
                     });

    if (!(mount ? access->setup() : access->teardown())) {
        err() << device.udi() << ": the backend refused" << Qt::endl;
        return 1;
    }
    // A synchronous backend has already announced the change; only a later one needs the loop.
    if (access->isAccessible() != mount) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] {
            err() << "no answer from the backend" << Qt::endl;
            loop.exit(1);
        });
        if (loop.exec() != 0) {
            return 1;
        }
    }
    //! [mount]
    if (mount) {
        out() << device.udi() << " is mounted at " << access->filePath() << Qt::endl;
    } else {
        out() << device.udi() << " is unmounted" << Qt::endl;
    }
    return 0;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Mounts or unmounts a volume and waits for the change."));
    options.addHelpOption();
    const QCommandLineOption unmount(QStringLiteral("unmount"), QStringLiteral("Unmount instead of mounting."));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds to wait for the backend."),
                                     QStringLiteral("seconds"), QStringLiteral("30"));
    options.addOption(unmount);
    options.addOption(timeout);
    options.addPositionalArgument(QStringLiteral("volume"), QStringLiteral("UDI or label of the volume."));
    options.process(app);
    if (options.positionalArguments().size() != 1) {
        options.showHelp(2);
    }

    const Device device = findVolume(options.positionalArguments().constFirst());
    if (!device.isValid()) {
        err() << "No volume " << options.positionalArguments().constFirst() << ". Mountable volumes:" << Qt::endl;
        for (const Device &candidate : Device::listFromType(DeviceInterface::StorageAccess)) {
            const Hardel::StorageVolume *volume = candidate.as<Hardel::StorageVolume>();
            err() << "  " << candidate.udi() << (volume ? QLatin1String("  label ") + volume->label() : QString()) << Qt::endl;
        }
        return 1;
    }
    return changeAccess(device, !options.isSet(unmount), options.value(timeout).toInt() * 1000);
}
