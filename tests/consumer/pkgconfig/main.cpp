// Lists the machine named by HARDEL_FAKEHW, one device a line: UDI, then product. Uses the
// public headers only. Exit code 0 when there were devices.

#include <Hardel/Device>

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<Hardel::Device> devices = Hardel::Device::allDevices();
    for (const Hardel::Device &device : devices) {
        out << device.udi() << ' ' << device.product() << '\n';
    }
    return devices.isEmpty() ? 1 : 0;
}
