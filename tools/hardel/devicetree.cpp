#include "devicetree.h"

#include "interfaceclasses.h"
#include "jsonwriter.h"
#include "valueformat.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QTextStream>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
const int columnCount = 5;

QString cell(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : ValueFormat::printable(text);
}

struct Branches {
    QString middle, last, through, none, ellipsis;
};

const Branches &branches(bool ascii)
{
    static const Branches unicode{QStringLiteral("├─"), QStringLiteral("└─"), QStringLiteral("│ "), QStringLiteral("  "),
                                  QStringLiteral("…")};
    static const Branches plain{QStringLiteral("|-"), QStringLiteral("`-"), QStringLiteral("| "), QStringLiteral("  "),
                                QStringLiteral("~")};
    return ascii ? plain : unicode;
}

// Fits the columns into @p width: the trailing columns give way first, down to their headers'
// width, then the UDI column, down to a few characters. The two blanks between columns stay.
void fitColumns(int widths[columnCount], const int minimum[columnCount], int width)
{
    int total = 2 * (columnCount - 1);
    for (int c = 0; c < columnCount; ++c) {
        total += widths[c];
    }
    for (int c = columnCount - 1; c >= 0 && total > width; --c) {
        const int give = qMin(total - width, widths[c] - minimum[c]);
        if (give > 0) {
            widths[c] -= give;
            total -= give;
        }
    }
}
}

DeviceTree::DeviceTree(const DeviceFamily &family, const std::function<bool(const Device &)> &listed)
{
    // The family's walk visits parents first: each device learns its nearest listed ancestor
    // from its parent, once.
    QVector<int> nodeOf(family.size(), -1);    // family node -> listed node
    QVector<int> ancestorOf(family.size(), -1); // family node -> nearest listed node at or above it
    family.walk([&](int n, int parent, int) {
        const int above = parent >= 0 ? ancestorOf.at(parent) : -1;
        if (listed(family.device(n))) {
            nodeOf[n] = m_nodes.size();
            m_nodes.append({family.device(n), n, above >= 0 ? m_nodes.at(above).depth + 1 : 0, {}});
            ancestorOf[n] = nodeOf.at(n);
            if (above >= 0) {
                m_nodes[above].children.append(nodeOf.at(n));
            } else {
                m_roots.append(nodeOf.at(n));
            }
        } else {
            ancestorOf[n] = above;
        }
    });
    // Devices that reach their listed ancestor through different unlisted ones come in the
    // walk's order; show them in the library's.
    const auto byOrder = [this](int a, int b) { return m_nodes.at(a).order < m_nodes.at(b).order; };
    std::sort(m_roots.begin(), m_roots.end(), byOrder);
    for (Node &node : m_nodes) {
        std::sort(node.children.begin(), node.children.end(), byOrder);
    }
}

QStringList DeviceTree::interfaceNames(const Device &device)
{
    const QStringList &all = InterfaceClasses::names();
    const QVector<DeviceInterface::Type> &types = InterfaceClasses::types();
    // Devices of a kind offer the same interfaces: the list made for a set is handed out again
    // rather than made for every device of a listing.
    static_assert(DeviceInterface::NetworkShare < 64, "a bit for every interface type");
    quint64 offered = 0;
    for (int i = 0; i < types.size(); ++i) {
        if (device.isDeviceInterface(types.at(i))) {
            offered |= quint64(1) << i;
        }
    }
    // As many lists as sets of interfaces, a few in any machine.
    thread_local QHash<quint64, QStringList> made;
    const auto known = made.constFind(offered);
    if (known != made.constEnd()) {
        return known.value();
    }
    QStringList names;
    for (int i = 0; i < types.size(); ++i) {
        if (offered & (quint64(1) << i)) {
            names << all.at(i);
        }
    }
    made.insert(offered, names);
    return names;
}

template<typename Enter, typename Leave>
void DeviceTree::walk(bool flat, Enter enter, Leave leave) const
{
    if (flat) {
        // The library's order, not the tree's.
        QVector<int> listing(m_nodes.size());
        for (int n = 0; n < m_nodes.size(); ++n) {
            listing[n] = n;
        }
        std::sort(listing.begin(), listing.end(), [this](int a, int b) { return m_nodes.at(a).order < m_nodes.at(b).order; });
        for (int n : qAsConst(listing)) {
            enter(n, true);
            leave(n);
        }
        return;
    }
    struct Frame {
        int node;
        int next;
    };
    QVector<Frame> stack;
    for (int root : m_roots) {
        enter(root, true);
        stack.append({root, 0});
        while (!stack.isEmpty()) {
            Frame &top = stack.last();
            const QVector<int> &kids = m_nodes.at(top.node).children;
            if (top.next == kids.size()) {
                leave(top.node);
                stack.removeLast();
                continue;
            }
            const int child = kids.at(top.next++);
            enter(child, top.next == kids.size());
            stack.append({child, 0});
        }
    }
}

void DeviceTree::printText(QTextStream &out, bool flat, const Terminal &terminal) const
{
    const Branches &lines = branches(terminal.ascii);
    const QString headers[columnCount] = {QStringLiteral("UDI"), QStringLiteral("PRODUCT"), QStringLiteral("VENDOR"),
                                          QStringLiteral("ICON"), QStringLiteral("EMBLEMS")};
    // The cells are read once; widths need every row before the first is written.
    QVector<QString> cells(m_nodes.size() * columnCount);
    int widths[columnCount];
    int minimum[columnCount];
    for (int c = 0; c < columnCount; ++c) {
        widths[c] = headers[c].size();
        minimum[c] = qMax(4, headers[c].size());
    }
    for (int n = 0; n < m_nodes.size(); ++n) {
        const Device &d = m_nodes.at(n).device;
        QString *row = cells.data() + n * columnCount;
        row[0] = ValueFormat::printable(d.udi());
        row[1] = cell(d.product());
        row[2] = cell(d.vendor());
        row[3] = cell(d.icon());
        row[4] = cell(d.emblems().join(QLatin1Char(',')));
        widths[0] = qMax(widths[0], (flat ? 0 : 2 * m_nodes.at(n).depth) + row[0].size());
        for (int c = 1; c < columnCount; ++c) {
            widths[c] = qMax(widths[c], row[c].size());
        }
    }
    if (terminal.width > 0) {
        minimum[0] = qMin(widths[0], 12);
        fitColumns(widths, minimum, terminal.width);
    }

    // One line buffer for every row: resizing to nothing keeps its room.
    QString line;
    auto writeRow = [&](const QString &indent, const QString &branch, const QString *row) {
        line.resize(0);
        for (int c = 0; c < columnCount; ++c) {
            const int size = (c == 0 ? indent.size() + branch.size() : 0) + row[c].size();
            if (size > widths[c]) {
                const QString text = c == 0 ? indent + branch + row[0] : row[c];
                line += text.leftRef(qMax(0, widths[c] - lines.ellipsis.size())) + lines.ellipsis;
            } else {
                if (c == 0) {
                    line += indent;
                    line += branch;
                }
                line += row[c];
            }
            if (c + 1 < columnCount) {
                line.resize(line.size() + widths[c] + 2 - qMin(size, widths[c]), QLatin1Char(' '));
            }
        }
        int end = line.size();
        while (end > 0 && line.at(end - 1) == QLatin1Char(' ')) {
            --end;
        }
        out << line.leftRef(end) << '\n';
    };
    writeRow(QString(), QString(), headers);

    // "indent" is what the ancestors draw in front of the branch of the current device's children.
    QString indent;
    walk(
        flat,
        [&](int n, bool last) {
            const bool root = flat || m_nodes.at(n).depth == 0;
            static const QString none;
            writeRow(root ? none : indent, root ? none : (last ? lines.last : lines.middle), cells.constData() + n * columnCount);
            if (!root) {
                indent += last ? lines.none : lines.through;
            }
        },
        [&](int n) {
            if (!flat && m_nodes.at(n).depth > 0) {
                indent.chop(2);
            }
        });
}

void DeviceTree::writeIdentity(JsonWriter &json, const Device &device)
{
    json.plainKey(QLatin1String("udi"));
    json.value(device.udi());
    json.plainKey(QLatin1String("parentUdi"));
    json.value(device.parentUdi());
    json.plainKey(QLatin1String("product"));
    json.value(device.product());
    json.plainKey(QLatin1String("vendor"));
    json.value(device.vendor());
    json.plainKey(QLatin1String("description"));
    json.value(device.description());
    json.plainKey(QLatin1String("icon"));
    json.value(device.icon());
    json.plainKey(QLatin1String("emblems"));
    json.strings(device.emblems());
    json.plainKey(QLatin1String("interfaces"));
    json.strings(interfaceNames(device));
}

void DeviceTree::writeJson(JsonWriter &json, bool flat) const
{
    json.key(QStringLiteral("devices"));
    json.beginArray();
    walk(
        flat,
        [&](int n, bool) {
            json.beginObject();
            writeIdentity(json, m_nodes.at(n).device);
            if (!flat) {
                json.plainKey(QLatin1String("children"));
                json.beginArray();
            }
        },
        [&](int) {
            if (!flat) {
                json.endArray();
            }
            json.endObject();
        });
    json.endArray();
}
