// One cell of CGridCtrl: text, image index, colours and state, and its
// drawing. Fixed cells are filled with the grid's fixed gradient and get its
// edge colours; other cells their background colour, an optional image and
// left-aligned text. Owned by its grid; UI thread.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

class CGridCtrl;

// Cell states.
constexpr uint32_t GVIS_FOCUSED = 0x0001;
constexpr uint32_t GVIS_SELECTED = 0x0002;
constexpr uint32_t GVIS_DROPHILITED = 0x0004;
constexpr uint32_t GVIS_FIXED = 0x0010;
// A colour argument meaning "the grid's default colour".
constexpr uint32_t CLR_DEFAULT = 0xFF000000;

class CGridCellBase {
public:
    explicit CGridCellBase(const CGridCtrl* grid = nullptr) : m_grid(grid) {}

    QString text;
    int image = -1;                  // index in the grid's image list, -1 none
    uint32_t bkColor = CLR_DEFAULT;  // 0x00BBGGRR or CLR_DEFAULT
    uint32_t fgColor = CLR_DEFAULT;
    uint32_t state = 0;

    // Draws the cell into rect. Fixed cells take the four colours (gradient
    // top and bottom, light and dark edges) when mode is 1; erase asks the
    // background of a cell that is not fixed to be painted first even where
    // the grid has painted it already (the grid passes false and paints it
    // here anyway, as it keeps no background of its own).
    bool Draw(QImage& dc, int row, int col, QRect rect, uint32_t gradientTop, uint32_t gradientBottom,
              uint32_t lightEdge, uint32_t darkEdge, bool erase, int mode) const;

private:
    const CGridCtrl* m_grid;
};
