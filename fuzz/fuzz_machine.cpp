// Fuzzes the machine description file. Any bytes are written to a file and loaded by a
// simulated manager, whose every device is listed, read, and unplugged and plugged back; then
// the file is loaded again through the frontend, in a thread of its own so that the thread gets
// a fresh registry, and every property of every typed interface of every device is read, every
// storage access mounted and unmounted, and a path looked up.
//
// The library may say only the manager's malformed-file warning and its debug line, and the
// path look-up's one warning: anything else stops the run.

#include "hostileinput.h"

#include <Hardel/Device>
#include <Hardel/StorageAccess>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>

#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
QTemporaryDir *s_dir = nullptr;
QString s_path;

[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    fprintf(stderr, "fuzz_machine: %s\n  %s\n", what, detail.toUtf8().constData());
    abort();
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString signature = QLatin1String(Hostile::parseSignature());
    const bool expected = (type == QtWarningMsg && message == Hostile::malformedWarning())
        || (type == QtDebugMsg && message.startsWith(signature + QStringLiteral("Parsing fake computer XML: ")))
        || (type == QtWarningMsg && qstrcmp(context.category, "bx.hardel.frontend.devicemanager") == 0
            && message.startsWith(QLatin1String("Couldn't get StorageAccess for ")));
    if (!expected) {
        fail("a message the library does not document", message);
    }
}

void checkManager()
{
    FakeManager manager(nullptr, s_path);
    const QStringList udis = manager.allUdis();
    for (int i = 0; i < udis.size(); ++i) {
        // Table order: ascending, one entry per UDI.
        if (i > 0 && !(udis.at(i - 1) < udis.at(i))) {
            fail("UDIs out of order or repeated", udis.at(i));
        }
        FakeDevice *device = manager.loadedDevice(udis.at(i));
        if (!device || device->udi() != udis.at(i)) {
            fail("a listed UDI without its device", udis.at(i));
        }
        (void)device->allProperties();
        (void)device->icon();
        (void)device->emblems();
        // An empty parent UDI asks for every device, not for the children of the empty UDI.
        const QStringList children = udis.at(i).isEmpty() ? QStringList() : manager.selectUdis(udis.at(i), DeviceInterface::Unknown);
        for (const QString &child : children) {
            if (manager.loadedDevice(child)->parentUdi() != udis.at(i)) {
                fail("a child that names another parent", child);
            }
        }
    }
    if (udis.isEmpty()) {
        return;
    }
    // Hot-plug: what comes back is what went away.
    const QString udi = udis.first();
    const QVariantMap before = manager.loadedDevice(udi)->allProperties();
    manager.unplug(udi);
    if (manager.loadedDevice(udi) || manager.allUdis().contains(udi)) {
        fail("an unplugged device still present", udi);
    }
    manager.plug(udi);
    if (!manager.loadedDevice(udi) || manager.loadedDevice(udi)->allProperties() != before) {
        fail("a device that came back changed", udi);
    }
}

void checkFrontend()
{
    Hostile::runInThread([] {
        for (Device device : Device::allDevices()) {
            (void)Hostile::readEverything(device);
            if (StorageAccess *access = device.as<StorageAccess>()) {
                access->setup();
                (void)Device::storageAccessFromPath(access->filePath());
                access->teardown();
            }
        }
        (void)Device::listFromQuery(QStringLiteral("[IS StorageAccess OR Battery.chargePercent == 50]"));
    });
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    s_dir = new QTemporaryDir;
    if (!s_dir->isValid()) {
        fail("no temporary directory");
    }
    s_path = s_dir->filePath(QStringLiteral("machine.xml"));
    qputenv("HARDEL_FAKEHW", QFile::encodeName(s_path));
    qInstallMessageHandler(onMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!Hostile::writeFile(s_path, QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)))) {
        fail("cannot write the machine file", s_path);
    }
    checkManager();
    checkFrontend();
    return 0;
}
