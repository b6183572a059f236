#include "devicetree.h"

#include "interfaceclasses.h"
#include "jsonwriter.h"
#include "listingcells.h"
#include "utf8stream.h"
#include "valueformat.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QTextStream>

#include <algorithm>
#include <cstring>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
const int columnCount = ListingCells::columnCount;
using Cell = ListingCells::Cell;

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
    : m_family(family)
{
    const int count = family.size();
    if (!listed) {
        // Every device: the family's own tree, in its order.
        m_device.resize(count);
        m_depth.resize(count);
        m_childStart.resize(count + 1);
        m_children.reserve(count);
        m_childStart[0] = 0;
        for (int n = 0; n < count; ++n) {
            m_device[n] = n;
            for (int child : family.children(n)) {
                m_children.append(child);
            }
            m_childStart[n + 1] = m_children.size();
            if (family.parent(n) < 0) {
                m_roots.append(n);
            }
        }
        for (int n : family.parentsFirst()) {
            const int parent = family.parent(n);
            m_depth[n] = parent >= 0 ? m_depth.at(parent) + 1 : 0;
        }
        return;
    }
    // Parents first: each device learns its nearest listed ancestor from its parent, once.
    QVector<int> ancestorOf(count, -1); // family node -> nearest listed family node at or above it
    QVector<int> above(count, -2);      // listed family node -> its nearest listed ancestor or -1
    QVector<int> depthOf(count, 0);
    for (int n : family.parentsFirst()) {
        const int parent = family.parent(n);
        const int up = parent >= 0 ? ancestorOf.at(parent) : -1;
        if (listed(family.device(n))) {
            above[n] = up;
            depthOf[n] = up >= 0 ? depthOf.at(up) + 1 : 0;
            ancestorOf[n] = n;
        } else {
            ancestorOf[n] = up;
        }
    }
    // Nodes in the family's order, so that children counted into place come in the library's
    // order, even those that reach their listed ancestor through different unlisted ones.
    QVector<int> nodeOf(count, -1);
    m_device.reserve(count);
    m_depth.reserve(count);
    for (int n = 0; n < count; ++n) {
        if (above.at(n) != -2) {
            nodeOf[n] = m_device.size();
            m_device.append(n);
            m_depth.append(depthOf.at(n));
        }
    }
    const int nodes = m_device.size();
    m_childStart.fill(0, nodes + 1);
    for (int k = 0; k < nodes; ++k) {
        const int up = above.at(m_device.at(k));
        if (up >= 0) {
            ++m_childStart[nodeOf.at(up) + 1];
        } else {
            m_roots.append(k);
        }
    }
    for (int k = 0; k < nodes; ++k) {
        m_childStart[k + 1] += m_childStart.at(k);
    }
    m_children.resize(m_childStart.at(nodes));
    QVector<int> next = m_childStart;
    for (int k = 0; k < nodes; ++k) {
        const int up = above.at(m_device.at(k));
        if (up >= 0) {
            m_children[next[nodeOf.at(up)]++] = k;
        }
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
    // As many lists as sets of interfaces, a few in any machine; neighbours mostly offer the
    // same set, which is tried first.
    struct Made {
        QHash<quint64, QStringList> lists;
        quint64 lastOffered = 0;
        QStringList last;
    };
    thread_local Made made;
    if (offered == made.lastOffered && !made.last.isEmpty()) {
        return made.last;
    }
    const auto known = made.lists.constFind(offered);
    if (known != made.lists.constEnd()) {
        made.lastOffered = offered;
        made.last = known.value();
        return known.value();
    }
    QStringList names;
    for (int i = 0; i < types.size(); ++i) {
        if (offered & (quint64(1) << i)) {
            names << all.at(i);
        }
    }
    made.lists.insert(offered, names);
    return names;
}

template<typename Enter, typename Leave>
void DeviceTree::walk(bool flat, Enter enter, Leave leave) const
{
    if (flat) {
        // The library's order, not the tree's: the nodes' own.
        for (int n = 0; n < m_device.size(); ++n) {
            enter(n, true);
            leave(n);
        }
        return;
    }
    struct Frame {
        int node;
        int next; // in m_children
    };
    QVector<Frame> stack;
    for (int root : m_roots) {
        enter(root, true);
        stack.append({root, m_childStart.at(root)});
        while (!stack.isEmpty()) {
            Frame &top = stack.last();
            const int end = m_childStart.at(top.node + 1);
            if (top.next == end) {
                leave(top.node);
                stack.removeLast();
                continue;
            }
            const int child = m_children.at(top.next++);
            enter(child, top.next == end);
            stack.append({child, m_childStart.at(child)});
        }
    }
}

void DeviceTree::printText(QTextStream &out, bool flat, const Terminal &terminal, const ListingCells *familyCells) const
{
    const Branches &lines = branches(terminal.ascii);
    const int nodes = m_device.size();
    // The cells of the family's nodes as given, or those of the tree's read here.
    ListingCells ownCells(familyCells ? 0 : nodes);
    if (!familyCells) {
        for (int n = 0; n < nodes; ++n) {
            ownCells.read(device(n));
        }
    }
    const ListingCells &cells = familyCells ? *familyCells : ownCells;
    const auto rowOf = [&](int n) { return cells.row(familyCells ? m_device.at(n) : n); };
    int widths[columnCount];
    int minimum[columnCount];
    for (int c = 0; c < columnCount; ++c) {
        widths[c] = cells.row(-1)[c].units;
        minimum[c] = qMax(4, widths[c]);
    }
    for (int n = 0; n < nodes; ++n) {
        const Cell *row = rowOf(n);
        widths[0] = qMax(widths[0], (flat ? 0 : 2 * m_depth.at(n)) + row[0].units);
        for (int c = 1; c < columnCount; ++c) {
            widths[c] = qMax(widths[c], row[c].units);
        }
    }
    if (terminal.width > 0) {
        minimum[0] = qMin(widths[0], 12);
        fitColumns(widths, minimum, terminal.width);
    }

    // "indent" is what the ancestors draw in front of the branch of the current device's
    // children, in UTF-8; "pieces" says which piece of two characters each ancestor drew.
    const QByteArray branchTexts[] = {lines.middle.toUtf8(), lines.last.toUtf8(), lines.through.toUtf8(), lines.none.toUtf8()};
    enum { Middle, Last, Through, None };
    Utf8Bytes indent;
    QVector<int> pieces; // of indent: Through or None
    // Converting a line at a time through the stream cost more than reading the devices.
    Utf8Stream output(out);
    Utf8Bytes &block = output.block();
    int blankRoom = 1; // the most blanks a row holds, and its line end
    for (int c = 0; c + 1 < columnCount; ++c) {
        blankRoom += widths[c] + 2;
    }
    // A row of the listing: @p branch is one of branchTexts, or -1 for a root.
    const auto writeRow = [&](int branch, const Cell *row) {
        const int lead = branch < 0 ? 0 : 2 * (pieces.size() + 1);
        bool cut = lead + row[0].units > widths[0];
        int room = blankRoom + (branch < 0 ? 0 : indent.size + branchTexts[branch].size());
        for (int c = 0; c < columnCount; ++c) {
            cut = cut || row[c].units > widths[c];
            room += row[c].bytes;
        }
        if (cut) {
            room += 4 * columnCount; // a cut text is no longer than its whole but for the ellipsis
        }
        const char *cellText = cells.text();
        char *const start = block.room(room);
        char *end = start;
        for (int c = 0; c < columnCount; ++c) {
            const Cell &cell = row[c];
            const int size = (c == 0 ? lead : 0) + cell.units;
            if (cut && size > widths[c]) {
                // Only where a terminal is narrow; as text, in the characters the columns count.
                QString whole = QString::fromUtf8(cellText + cell.begin, cell.bytes);
                if (c == 0 && branch >= 0) {
                    whole.prepend(QString::fromUtf8(indent.data.constData(), indent.size) + QString::fromUtf8(branchTexts[branch]));
                }
                const QByteArray shown = Utf8Stream::encoded(whole.leftRef(qMax(0, widths[c] - lines.ellipsis.size())) + lines.ellipsis);
                std::memcpy(end, shown.constData(), size_t(shown.size()));
                end += shown.size();
            } else {
                if (c == 0 && branch >= 0) {
                    std::memcpy(end, indent.data.constData(), size_t(indent.size));
                    end += indent.size;
                    std::memcpy(end, branchTexts[branch].constData(), size_t(branchTexts[branch].size()));
                    end += branchTexts[branch].size();
                }
                std::memcpy(end, cellText + cell.begin, size_t(cell.bytes));
                end += cell.bytes;
            }
            if (c + 1 < columnCount) {
                const int blanks = widths[c] + 2 - qMin(size, widths[c]);
                std::memset(end, ' ', size_t(blanks));
                end += blanks;
            }
        }
        // A blank is a byte of its own in UTF-8: trailing blank bytes are the trailing blanks.
        while (end > start && end[-1] == ' ') {
            --end;
        }
        *end++ = '\n';
        block.size += int(end - start);
        output.pieceDone();
    };
    writeRow(-1, cells.row(-1));

    walk(
        flat,
        [&](int n, bool last) {
            const Cell *row = rowOf(n);
            if (flat || m_depth.at(n) == 0) {
                writeRow(-1, row);
                return;
            }
            writeRow(last ? Last : Middle, row);
            pieces.append(last ? None : Through);
            indent.append(branchTexts[pieces.last()]);
        },
        [&](int n) {
            if (!flat && m_depth.at(n) > 0) {
                indent.size -= branchTexts[pieces.takeLast()].size();
            }
        });
}

void DeviceTree::writeIdentity(JsonWriter &json, const Device &device)
{
    static const QLatin1String names[] = {QLatin1String("udi"), QLatin1String("parentUdi"), QLatin1String("product"),
                                          QLatin1String("vendor"), QLatin1String("description"), QLatin1String("icon")};
    const QString udi = device.udi();
    const QString parentUdi = device.parentUdi();
    const QString product = device.product();
    const QString vendor = device.vendor();
    const QString description = device.description();
    const QString icon = device.icon();
    const QString *const texts[] = {&udi, &parentUdi, &product, &vendor, &description, &icon};
    json.members(names, texts, 6);
    json.member(QLatin1String("emblems"), device.emblems());
    json.member(QLatin1String("interfaces"), interfaceNames(device));
}

void DeviceTree::writeJson(JsonWriter &json, bool flat) const
{
    json.key(QStringLiteral("devices"));
    json.beginArray();
    walk(
        flat,
        [&](int n, bool) {
            json.beginObject();
            writeIdentity(json, device(n));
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
