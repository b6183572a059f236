// Prints the devices of the machine as a tree: UDI, vendor, product, icon and emblems.
//
//   HARDEL_FAKEHW=examples/machines/example.xml ./listdevices

#include <Hardel/Device>

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

namespace
{
// Prints one device and then, one level deeper, the devices filed under its UDI. The recursion
// ends at a device with no entry in children, for which value() returns an empty list without
// adding one.
void printTree(QTextStream &out, const Hardel::Device &device, const QHash<QString, QList<Hardel::Device>> &children,
               int depth)
{
    // Two blanks per level: at depth 2 the UDI starts after four and its fields after six.
    const QString indent(depth * 2, QLatin1Char(' '));
    out << indent << device.udi() << '\n';
    out << indent << "  vendor:  " << device.vendor() << '\n';
    out << indent << "  product: " << device.product() << '\n';
    out << indent << "  icon:    " << device.icon() << '\n';
    const QStringList emblems = device.emblems();
    if (!emblems.isEmpty()) {
        out << indent << "  emblems: " << emblems.join(QStringLiteral(", ")) << '\n';
    }
    for (const Hardel::Device &child : children.value(device.udi())) {
        printTree(out, child, children, depth + 1);
    }
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    const QList<Hardel::Device> devices = Hardel::Device::allDevices();
    if (devices.isEmpty()) {
        QTextStream(stderr) << "No devices. Set HARDEL_FAKEHW to a machine description file.\n";
        return 1;
    }

    // The UDIs are all collected before a parent is looked up, so a child listed ahead of its
    // parent is still filed under it and not taken for a root.
    QSet<QString> known;
    for (const Hardel::Device &device : devices) {
        known.insert(device.udi());
    }
    // Devices whose parent is not listed are shown as roots too, so nothing is hidden.
    QHash<QString, QList<Hardel::Device>> children;
    QList<Hardel::Device> roots;
    for (const Hardel::Device &device : devices) {
        const QString parent = device.parentUdi();
        if (parent.isEmpty() || !known.contains(parent)) {
            roots.append(device);
        } else {
            // The first child creates its parent's list here; siblings keep the order of
            // allDevices().
            children[parent].append(device);
        }
    }
    for (const Hardel::Device &root : roots) {
        printTree(out, root, children, 0);
    }
    return 0;
}
