#ifndef HARDEL_TOOLS_LISTINGCELLS_H
#define HARDEL_TOOLS_LISTINGCELLS_H

#include "utf8stream.h"

#include <Hardel/device.h>

#include <QtCore/QString>

#include <vector>

namespace Hardel
{
namespace Tools
{
/**
 * The cells of the text listing, read from the devices once into one text: the columns'
 * widths need every row before the first is written. Row -1 holds the headers.
 */
class ListingCells
{
public:
    static constexpr int columnCount = 5;

    /// A cell's text as UTF-8 within text(), and its width in UTF-16 code units, which the
    /// columns count.
    struct Cell {
        int begin;
        int bytes;
        int units;
    };

    /// Room for @p rows rows.
    explicit ListingCells(int rows = 0);

    /// Reads the next row: UDI, product, vendor, icon, emblems of @p device.
    void read(const Device &device);
    int size() const { return int(m_cells.size()) / columnCount - 1; }
    const Cell *row(int n) const { return m_cells.data() + (n + 1) * columnCount; }
    const char *text() const { return m_text.data.constData(); }

private:
    Cell add(const QString &value);
    Cell field(const QString &value) { return value.isEmpty() ? m_none : add(value); }
    // Icons and emblems are a few texts that the devices share: one the last device gave is
    // not looked at again. Holding it keeps its characters from being reused for another.
    struct Shared {
        QString value;
        Cell cell{-1, 0, 0};
    };
    Cell shared(Shared &last, const QString &value);

    Utf8Bytes m_text;
    std::vector<Cell> m_cells; // five a device: appended without copy-on-write checks
    Cell m_none;
    Shared m_icon;
    Shared m_emblem;
};
}
}

#endif
