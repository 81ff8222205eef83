// Stand-ins for the recordings list and the file grid: a RecordingsView
// that keeps rows, selection, cells and focus as the real controls would,
// the grid's counts, sizes and scrolling in the real GridGeometry (its
// viewport the grid's rectangle less the frame), and logs its grid calls; a
// main view that holds it and logs the map's status calls; and builders
// of the player's list entries. Times are local (tests set TZ=UTC).
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "MainFakes.h"
#include "app/logic/RecordingsView.h"
#include "engine/ZTFileInfo.h"
#include "ui/logic/GridGeometry.h"

// One list entry: start (year, month, day, hour, minute, second), frame rate
// and count, lock flags, damaged flag, group key.
struct FileSpec {
    int year = 2017, month = 3, day = 5, hour = 14, minute = 30, second = 0;
    int rate = 30;
    uint32_t frames = 1800;
    uint8_t lock = 0;
    uint8_t damaged = 0;
    uint16_t group = 0;
    uint8_t resolution = 1;
    uint16_t sizeMiB = 128;
};

inline ZTFileInfo MakeFileInfo(const FileSpec& s)
{
    ZTFileInfo e;
    const uint8_t start[6] = {static_cast<uint8_t>(s.year - 2000), static_cast<uint8_t>(s.month),
                              static_cast<uint8_t>(s.day),         static_cast<uint8_t>(s.hour),
                              static_cast<uint8_t>(s.minute),      static_cast<uint8_t>(s.second)};
    std::copy(start, start + 6, e.startTime);
    e.frameRate = static_cast<uint8_t>(s.rate);
    e.totalFrames = s.frames;
    e.lockFlags = s.lock;
    e.emptyFlag = s.damaged;
    e.group = s.group;
    e.resolution = s.resolution;
    e.sizeMiB = s.sizeMiB;
    return e;
}

// Files of one minute back to back from 14:30:00, a new group key per
// entry of groupSizes.
inline std::vector<ZTFileInfo> MakeGroups(const std::vector<int>& groupSizes)
{
    std::vector<ZTFileInfo> list;
    int minute = 0;
    for (size_t g = 0; g < groupSizes.size(); ++g) {
        for (int i = 0; i < groupSizes[g]; ++i, ++minute) {
            FileSpec s;
            s.hour = 14 + (30 + minute) / 60;
            s.minute = (30 + minute) % 60;
            s.group = static_cast<uint16_t>(g);
            list.push_back(MakeFileInfo(s));
        }
    }
    return list;
}

class FakeRecordingsView : public RecordingsView {
public:
    struct ListRow {
        std::array<std::string, 5> text;
        int image = 0;
    };
    std::vector<ListRow> rows;
    std::set<int> selected;
    int current = -1;
    bool vertical = true;
    int height = 530;
    int layoutWidth = 280;
    // The grid window's frame, a side.
    static constexpr int kFrame = 2;
    mutable GridGeometry grid;
    std::map<std::pair<int, int>, FileGridCell> cells;
    CCellID focus;
    bool throwOnCounts = false;
    std::vector<std::string> log;

    int ListRowCount() const override { return static_cast<int>(rows.size()); }
    void AddListRow(const std::array<std::string, 5>& texts, int image) override { rows.push_back({texts, image}); }
    void SetListText(int row, int column, const std::string& text) override
    {
        rows.at(static_cast<size_t>(row)).text[static_cast<size_t>(column)] = text;
    }
    int SelectedListRow() const override
    {
        if (selected.count(current)) return current;
        return selected.empty() ? -1 : *selected.begin();
    }
    void SelectListRow(int row, bool select) override
    {
        if (select) {
            selected.insert(row);
            current = row;
        } else {
            selected.erase(row);
        }
    }
    void EnsureListRowVisible(int row) override { log.push_back("ListVisible " + std::to_string(row)); }

    bool GridVertical() const override { return vertical; }
    int GridHeight() const override { return height; }
    int GridLayoutWidth() const override { return layoutWidth; }
    // The grid's geometry in a viewport of the window's size as it is now.
    GridGeometry& Grid() const
    {
        grid.SetViewport(layoutWidth - 2 * kFrame, height - 2 * kFrame);
        return grid;
    }
    static int BarOf(Bar bar) { return bar == Vertical ? SB_VERT : SB_HORZ; }

    void GridReset() override
    {
        log.push_back("GridReset");
        grid.Clear();
        cells.clear();
        focus = {};
    }
    void GridSetCounts(int r, int c, int fr, int fc) override
    {
        if (throwOnCounts) throw std::bad_alloc();
        grid.SetRowCount(r);
        grid.SetColumnCount(c);
        grid.SetFixedRowCount(fr);
        grid.SetFixedColumnCount(fc);
    }
    void GridSetRowHeight(int row, int h) override { grid.SetRowHeight(row, h); }
    void GridSetColumnWidth(int column, int w) override { grid.SetColumnWidth(column, w); }
    void GridSetCell(int row, int column, const FileGridCell& cell) override { cells[{row, column}] = cell; }
    void GridRefresh() override { log.push_back("GridRefresh"); }
    int GridRowCount() const override { return grid.RowCount(); }
    int GridColumnCount() const override { return grid.ColumnCount(); }
    void GridSetFocusCell(int row, int column) override
    {
        log.push_back("Focus " + std::to_string(row) + " " + std::to_string(column));
        const CCellID cell = grid.FocusTarget(row, column);
        if (cell.IsValid()) focus = cell;
    }
    CCellID GridFocusCell() const override { return focus; }
    int GridScrollPos(Bar bar) const override { return Grid().ScrollPos(BarOf(bar)); }
    int GridScrollMax(Bar bar) const override { return Grid().ScrollMax(BarOf(bar)); }
    bool GridSetScrollPos(Bar bar, int position) override
    {
        log.push_back("ScrollPos " + std::to_string(position));
        return Grid().SetScrollPos(BarOf(bar), position);
    }
    void GridSendScroll(Bar bar, ScrollCode code) override
    {
        log.push_back(code == LineDown ? "LineDown" : "LineUp");
        Grid().Scroll(BarOf(bar), code == LineDown ? SB_LINEDOWN : SB_LINEUP);
    }
};

// The main view with the list and grid above (the recordings part's view:
// tests hand it over with SetView) and the map's calls logged.
class FakeRecordingsMainView : public FakeMainView {
public:
    mutable FakeRecordingsView ui;
    void MapStatusMark() override { log.push_back("MapStatusMark"); }
    void MapStatusReady() override { log.push_back("MapStatusReady"); }
};
