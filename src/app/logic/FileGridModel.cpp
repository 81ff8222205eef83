// The file grid's counts, sizes and cells.
#include "app/logic/FileGridModel.h"

#include <algorithm>
#include <cstdio>

#include "app/logic/RecordingGroups.h"
#include "common/UiText.h"

namespace {

// Turns a list of recordings into grid cells. The constructor limits the last index to the records
// there are and works out the cell count and each file's place in its group; the size and cell
// methods then only read that state. Cell swaps row and column for the horizontal form, so CellAt
// handles one shape: an index along the files and a line, 0 for the label and 1 for the time.
constexpr int kTextId = 453;
constexpr int kTextDateTime = 440;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;

// Positions in the layout's colour list.
constexpr int kListText = 2;
constexpr int kGridText = 4;
constexpr int kGridHeader = 5;
constexpr int kLockedText = 12;
constexpr int kLockedBk = 13;
constexpr int kDamagedText = 14;
constexpr int kDamagedBk = 15;

}  // namespace

FileGridModel::FileGridModel(const std::vector<STRUCT_REC_FILE>& records, int last, bool vertical, int gridHeight,
                             int layoutWidth, const uint32_t* colors)
    : m_records(records), m_last(std::min(last, static_cast<int>(records.size()) - 1)), m_vertical(vertical),
      m_layoutWidth(layoutWidth)
{
    if (m_last < -1) m_last = -1;
    std::copy(colors, colors + 16, m_colors);
    const int fits = VisibleRows(gridHeight) + 1;
    // With last 19 and a height of 263, fits is (263 - 23) / 24 + 1 = 11 and the count is max(21,
    // 11) = 21, header included.
    m_cellCount = m_last < 0 ? fits : std::max(m_last + 2, fits);
    m_place.resize(static_cast<size_t>(m_last + 1));
    for (int f = 0; f <= m_last; ++f) {
        // A group is a run of neighbouring records with one group number: groups 0, 0, 1, 1, 1
        // give the places 1, 2, 1, 2, 3.
        const bool same =
            f > 0 && records[static_cast<size_t>(f)].m_nGroup == records[static_cast<size_t>(f - 1)].m_nGroup;
        m_place[static_cast<size_t>(f)] = same ? m_place[static_cast<size_t>(f - 1)] + 1 : 1;
    }
}

int FileGridModel::RowHeight(int row) const { return m_vertical && row == 0 ? kHeaderHeight : kRowHeight; }

int FileGridModel::FileColumnWidth() const
{
    const int files = FileCount();
    // Up to ten files share 800 in whole pixels, so 3 files get 266 each and 2 stay unused.
    return files > 0 && files <= 10 ? 800 / files : 80;
}

int FileGridModel::ColumnWidth(int column) const
{
    if (m_vertical) {
        if (column == 0) return kLabelWidth;
        // A layout width of 82 or less would leave 10 or less here, so the label width stands in.
        const int width = m_layoutWidth - 72;
        return width <= 10 ? kLabelWidth : width;
    }
    return column == 0 ? kHeaderColumnWidth : FileColumnWidth();
}

FileGridCell FileGridModel::Cell(int row, int column) const
{
    return m_vertical ? CellAt(row, column) : CellAt(column, row);
}

FileGridCell FileGridModel::CellAt(int index, int line) const
{
    FileGridCell cell;
    if (index == 0) {
        cell.text = line == 0 ? LoadUiString(kTextId) : (m_vertical ? LoadUiString(kTextDateTime) : std::string());
        cell.textColor = m_vertical ? m_colors[kGridText] : kWhite;
        cell.bkColor = m_vertical ? m_colors[kGridHeader] : kGrey;
        return cell;
    }
    if (!m_vertical && line == 0) {
        cell.textColor = kWhite;
        cell.bkColor = kGrey;
    } else {
        cell.textColor = m_vertical ? m_colors[kListText] : kGrey;
        cell.bkColor = kWhite;
    }
    const int f = index - 1;
    if (f < 0 || f > m_last) return cell;

    const STRUCT_REC_FILE& r = m_records[static_cast<size_t>(f)];
    const bool locked = RecordingGroups::IsLocked(r);
    const bool damaged = r.m_byDamaged == 1;
    char label[32];
    // Group number 1 and place 3 give "G2-3": the stored group counts from 0, the place from 1.
    std::snprintf(label, sizeof label, "G%d-%d", r.m_nGroup + 1, m_place[static_cast<size_t>(f)]);
    if (m_vertical) {
        cell.text = line == 0
                        ? std::string(label)
                        : RecordingGroups::FormatTime(r.m_tStart, locked || damaged ? " %Y/%m/%d  %H:%M:%S "
                                                                                    : "        %Y/%m/%d  %H:%M:%S ");
    } else {
        cell.text = line == 0 ? std::string(label) + "  " + RecordingGroups::FormatTime(r.m_tStart, "%Y/%m/%d")
                              : RecordingGroups::FormatTime(r.m_tStart, " %H:%M:%S ");
    }
    // The horizontal label row keeps its header colours for locked and damaged files too.
    if (!m_vertical && line == 0) return cell;
    // Damaged wins over locked for the colours.
    if (damaged) {
        cell.textColor = m_colors[kDamagedText];
        cell.bkColor = m_colors[kDamagedBk];
    } else if (locked) {
        cell.textColor = m_colors[kLockedText];
        cell.bkColor = m_colors[kLockedBk];
    }
    if (m_vertical && line == 1) {
        // Here a lock wins over damage, the reverse of the colours: 0x0A gives image 5, 0x02 image
        // 3, 0x08 image 4, and damage shows image 2 only with neither bit set.
        const bool manual = (r.m_byLock & 0x02) != 0, sensor = (r.m_byLock & 0x08) != 0;
        if (manual || sensor)
            cell.image = manual && sensor ? 5 : (manual ? 3 : 4);
        else if (damaged)
            cell.image = 2;
    }
    return cell;
}
