// The recordings list (a CColorListCtrl) and the file grid (a CGridCtrl)
// as RecordingsView, and their mouse notifications handed to the
// recordings part's handlers (a click that only ticks a row's box is not a
// click on the row: it chooses the group for the group operations and
// plays nothing). Making it gives both controls their look (header
// gradient, the list's image strip, the grid's fixed-cell colours and
// images). The layout owner, when given, answers the grid's form, its
// layout width and the colour list. Watches the controls through QPointer
// and owns nothing; the handlers and the layout owner must outlive it. UI
// thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "app/logic/RecordingsView.h"

class CColorListCtrl;
class CGridCtrl;
class LayoutOwner;
class RecordingsPart;
class QTreeWidgetItem;

class QtRecordingsView : public QObject, public RecordingsView {
    Q_OBJECT
public:
    // handlers may be null (nothing is handed on).
    QtRecordingsView(CColorListCtrl* list, CGridCtrl* grid, RecordingsPart* handlers, QObject* parent = nullptr);

    void SetLayoutOwner(LayoutOwner* owner) { m_owner = owner; }
    // The controls' look: header gradient and owner-drawn header items,
    // image strip of bitmap 165, the grid's fixed-cell colours and white
    // background.
    static void ApplyLook(CColorListCtrl* list, CGridCtrl* grid);

    int ListRowCount() const override;
    void AddListRow(const std::array<std::string, 5>& texts, int image) override;
    void SetListText(int row, int column, const std::string& text) override;
    int SelectedListRow() const override;
    void SelectListRow(int row, bool select) override;
    void EnsureListRowVisible(int row) override;

    bool GridVertical() const override;
    int GridHeight() const override;
    int GridLayoutWidth() const override;
    const STRUCT_UI_SET* UiSet() const override;
    void GridReset() override;
    void GridSetCounts(int rows, int columns, int fixedRows, int fixedColumns) override;
    void GridSetRowHeight(int row, int height) override;
    void GridSetColumnWidth(int column, int width) override;
    void GridSetCell(int row, int column, const FileGridCell& cell) override;
    void GridRefresh() override;
    int GridRowCount() const override;
    int GridColumnCount() const override;
    void GridSetFocusCell(int row, int column) override;
    CCellID GridFocusCell() const override;
    int GridScrollPos(Bar bar) const override;
    int GridScrollMax(Bar bar) const override;
    bool GridSetScrollPos(Bar bar, int position) override;
    void GridSendScroll(Bar bar, ScrollCode code) override;

protected:
    // Notes the row and check state under a press on the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnGridNotify(int code, int row, int column);
    int RowOf(QTreeWidgetItem* item) const;

    QPointer<CColorListCtrl> m_list;
    QPointer<CGridCtrl> m_grid;
    RecordingsPart* m_handlers;
    LayoutOwner* m_owner = nullptr;
    QTreeWidgetItem* m_pressItem = nullptr;
    int m_pressCheck = -1;
};
