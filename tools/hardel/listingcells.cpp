/*
 * Collects the texts of all cells in one buffer and remembers each by offset and length. The
 * constructor stores the headers and the "-" for empty fields first, then each read() appends five
 * cells, so row() can find them by arithmetic.
 */
#include "listingcells.h"

#include "valueformat.h"

using namespace Hardel;
using namespace Hardel::Tools;

ListingCells::ListingCells(int rows)
{
    m_cells.reserve(size_t(rows + 1) * columnCount);
    for (const QString &header : {QStringLiteral("UDI"), QStringLiteral("PRODUCT"), QStringLiteral("VENDOR"), QStringLiteral("ICON"),
                                  QStringLiteral("EMBLEMS")}) {
        m_cells.push_back(add(header));
    }
    // Lies in the text but not in m_cells, so it does not disturb the count of rows.
    m_none = add(QStringLiteral("-"));
}

ListingCells::Cell ListingCells::add(const QString &value)
{
    const int begin = m_text.size;
    if (ValueFormat::narrowPlain(value, m_text.room(value.size()))) {
        m_text.size += value.size();
        return Cell{begin, value.size(), value.size()};
    }
    const QString shown = ValueFormat::printable(value);
    m_text.append(shown.toUtf8());
    return Cell{begin, m_text.size - begin, shown.size()};
}

ListingCells::Cell ListingCells::shared(Shared &last, const QString &value)
{
    // Comparing address and size is enough to know the same characters, as last.value holds them.
    if (last.cell.begin < 0 || value.constData() != last.value.constData() || value.size() != last.value.size()) {
        last.value = value;
        last.cell = field(value);
    }
    return last.cell;
}

void ListingCells::read(const Device &device)
{
    m_cells.push_back(add(device.udi()));
    m_cells.push_back(field(device.product()));
    m_cells.push_back(field(device.vendor()));
    m_cells.push_back(shared(m_icon, device.icon()));
    const QStringList emblems = device.emblems();
    m_cells.push_back(emblems.size() == 1 ? shared(m_emblem, emblems.constFirst()) : field(emblems.join(QLatin1Char(','))));
}
