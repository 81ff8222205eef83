// The file grid as plain data: from the records of the listed files it
// gives the grid's counts, fixed rows and columns, row heights, column
// widths and each cell's text, colours and image, in the vertical form (one
// file per row: the label column and the time column) or the horizontal
// form (one file per column: the label row and the time row). Cell index
// 0 is the header; cell i shows record i - 1; cells past the last file are
// empty in the plain colours. Colours are 0x00BBGGRR values from the
// layout's colour list. Times are local. Holds a reference to the records
// it was made from (owned by the main window) and a copy of the colours;
// build it, read it and drop it within one call. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/logic/StructRecFile.h"

struct FileGridCell {
    std::string text;
    int image = -1;  // image of the list's image strip, -1 none
    uint32_t textColor = 0;
    uint32_t bkColor = 0xFFFFFF;
};

class FileGridModel {
public:
    static constexpr int kRowHeight = 24;
    static constexpr int kHeaderHeight = 21;
    static constexpr int kLabelWidth = 50;
    static constexpr int kHeaderColumnWidth = 44;

    // records 0 to last are read (last -1: no source). gridHeight is the
    // grid window's height, layoutWidth the width of its layout rectangle.
    // colors: the layout's colour list (STRUCT_UI_SET::m_colors), at least
    // 16 entries.
    FileGridModel(const std::vector<STRUCT_REC_FILE>& records, int last, bool vertical, int gridHeight, int layoutWidth,
                  const uint32_t* colors);

    // Rows that fit a grid of the given height below its header.
    static int VisibleRows(int gridHeight) { return (gridHeight - 23) / kRowHeight; }

    bool Vertical() const { return m_vertical; }
    int FileCount() const { return m_last + 1; }
    // The larger of file count + 1 and the rows that fit, plus the header.
    int CellCount() const { return m_cellCount; }
    int Rows() const { return m_vertical ? m_cellCount : 2; }
    int Columns() const { return m_vertical ? 2 : m_cellCount; }
    int FixedRows() const { return 1; }
    int FixedColumns() const { return m_vertical ? 0 : 1; }
    int RowHeight(int row) const;
    int ColumnWidth(int column) const;
    // The width of the file columns of the horizontal form.
    int FileColumnWidth() const;
    // The cell at a grid row and column.
    FileGridCell Cell(int row, int column) const;

private:
    FileGridCell CellAt(int index, int line) const;

    const std::vector<STRUCT_REC_FILE>& m_records;
    int m_last;
    bool m_vertical;
    int m_layoutWidth;
    int m_cellCount;
    std::vector<int> m_place;  // each file's place in its group, from 1
    uint32_t m_colors[16];
};
