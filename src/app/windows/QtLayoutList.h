// The recordings list (a CColorListCtrl) as a layout window: its text and
// background colours, the colour list's colours 1 to 6, the column widths
// and the width a cell needs for a text. Watches the list through a
// QPointer; owns nothing. UI thread.
#pragma once

#include "app/windows/QtLayoutWidget.h"

class CColorListCtrl;

class QtLayoutList : public QtLayoutWidget<LayoutList> {
public:
    explicit QtLayoutList(CColorListCtrl* list);

    void SetTextColor(uint32_t color) override;
    void SetBkColor(uint32_t color) override;
    void SetColor(int index, uint32_t color) override;
    void SetColumnWidth(int column, int width) override;
    // Column 0 draws a check box and an image before its text.
    int CellWidthFor(int column, const std::string& text) const override;

private:
    CColorListCtrl* list() const;
};
