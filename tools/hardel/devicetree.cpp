#include "devicetree.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtCore/QVector>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

struct Row {
    QString columns[5];
};
}

DeviceTree::DeviceTree(const QList<Device> &devices)
{
    QHash<QString, int> indexOf;
    for (const Device &device : devices) {
        if (indexOf.contains(device.udi())) {
            continue;
        }
        indexOf.insert(device.udi(), m_nodes.size());
        m_nodes.append({device, {}});
    }

    // Attach each device to its nearest ancestor in the set. The walk leaves the set's devices
    // as soon as it meets one, and stops on a loop or on a parent no backend knows.
    QVector<int> parentOf(m_nodes.size(), -1);
    for (int i = 0; i < m_nodes.size(); ++i) {
        QSet<QString> seen{m_nodes.at(i).device.udi()};
        QString up = m_nodes.at(i).device.parentUdi();
        while (!up.isEmpty() && !seen.contains(up)) {
            const auto found = indexOf.constFind(up);
            if (found != indexOf.constEnd()) {
                parentOf[i] = found.value();
                break;
            }
            seen.insert(up);
            up = Device(up).parentUdi();
        }
    }

    for (int i = 0; i < m_nodes.size(); ++i) {
        if (parentOf.at(i) >= 0) {
            m_nodes[parentOf.at(i)].children.append(i);
        }
    }

    // Roots first; then any device still unreached sits on a parent loop: it becomes a root
    // and the edge that led back to it is dropped.
    QVector<bool> reached(m_nodes.size(), false);
    auto reach = [&](int root) {
        QList<int> stack{root};
        while (!stack.isEmpty()) {
            const int n = stack.takeLast();
            reached[n] = true;
            QList<int> kept;
            for (int child : m_nodes.at(n).children) {
                if (!reached.at(child)) {
                    kept.append(child);
                    stack.append(child);
                }
            }
            m_nodes[n].children = kept;
        }
    };
    for (int i = 0; i < m_nodes.size(); ++i) {
        if (parentOf.at(i) < 0) {
            m_roots.append(i);
            reach(i);
        }
    }
    for (int i = 0; i < m_nodes.size(); ++i) {
        if (!reached.at(i)) {
            m_roots.append(i);
            reach(i);
        }
    }
}

QStringList DeviceTree::interfaceNames(const Device &device)
{
    QStringList names;
    const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
    for (int i = 0; i < types.keyCount(); ++i) {
        const auto type = DeviceInterface::Type(types.value(i));
        if (type == DeviceInterface::Unknown || type == DeviceInterface::Last) {
            continue;
        }
        if (device.isDeviceInterface(type)) {
            names << QString::fromLatin1(types.key(i));
        }
    }
    return names;
}

void DeviceTree::printText(QTextStream &out, bool flat) const
{
    QList<Row> rows;
    rows.append(Row{{QStringLiteral("UDI"), QStringLiteral("PRODUCT"), QStringLiteral("VENDOR"), QStringLiteral("ICON"),
                     QStringLiteral("EMBLEMS")}});

    auto addRow = [&](int n, const QString &prefix) {
        const Device &d = m_nodes.at(n).device;
        rows.append(Row{{prefix + d.udi(), orDash(d.product()), orDash(d.vendor()), orDash(d.icon()),
                      orDash(d.emblems().join(QLatin1Char(',')))}});
    };

    if (flat) {
        for (int n = 0; n < m_nodes.size(); ++n) {
            addRow(n, QString());
        }
    } else {
        // Depth-first; "indent" is what the ancestors draw in front of a child's branch.
        struct Item {
            int node;
            QString indent;
            bool last;
            bool root;
        };
        QList<Item> stack;
        for (int i = m_roots.size() - 1; i >= 0; --i) {
            stack.append({m_roots.at(i), QString(), true, true});
        }
        while (!stack.isEmpty()) {
            const Item item = stack.takeLast();
            QString prefix;
            QString childIndent;
            if (!item.root) {
                prefix = item.indent + (item.last ? QStringLiteral("└─") : QStringLiteral("├─"));
                childIndent = item.indent + (item.last ? QStringLiteral("  ") : QStringLiteral("│ "));
            }
            addRow(item.node, prefix);
            const QList<int> &children = m_nodes.at(item.node).children;
            for (int i = children.size() - 1; i >= 0; --i) {
                stack.append({children.at(i), childIndent, i == children.size() - 1, false});
            }
        }
    }

    int widths[5] = {0, 0, 0, 0, 0};
    for (const Row &row : rows) {
        for (int c = 0; c < 5; ++c) {
            widths[c] = qMax(widths[c], row.columns[c].size());
        }
    }
    for (const Row &row : rows) {
        QString line;
        for (int c = 0; c < 4; ++c) {
            line += row.columns[c].leftJustified(widths[c] + 2);
        }
        line += row.columns[4];
        int end = line.size();
        while (end > 0 && line.at(end - 1) == QLatin1Char(' ')) {
            --end;
        }
        out << line.leftRef(end) << '\n';
    }
}

QJsonArray DeviceTree::jsonChildren(const QList<int> &indexes, bool recurse) const
{
    QJsonArray array;
    for (int n : indexes) {
        const Device &d = m_nodes.at(n).device;
        QJsonObject object{
            {QStringLiteral("udi"), d.udi()},
            {QStringLiteral("parentUdi"), d.parentUdi()},
            {QStringLiteral("product"), d.product()},
            {QStringLiteral("vendor"), d.vendor()},
            {QStringLiteral("description"), d.description()},
            {QStringLiteral("icon"), d.icon()},
            {QStringLiteral("emblems"), QJsonArray::fromStringList(d.emblems())},
            {QStringLiteral("interfaces"), QJsonArray::fromStringList(interfaceNames(d))},
        };
        if (recurse) {
            object.insert(QStringLiteral("children"), jsonChildren(m_nodes.at(n).children, true));
        }
        array.append(object);
    }
    return array;
}

QJsonArray DeviceTree::toJson(bool flat) const
{
    if (flat) {
        QList<int> all;
        for (int n = 0; n < m_nodes.size(); ++n) {
            all.append(n);
        }
        return jsonChildren(all, false);
    }
    return jsonChildren(m_roots, true);
}
