// The recordings list and the file grid on their Qt controls.
#include "app/windows/QtRecordingsView.h"

#include <QMouseEvent>
#include <QTreeWidgetItem>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/StructUiSet.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/SkinArt.h"

namespace {

constexpr unsigned kImageStrip = 165;
constexpr int kImageWidth = 16;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Connects the controls to the handlers. List clicks and double clicks arrive as Qt signals and
// are passed on as row numbers, and grid notifications go through OnGridNotify. A click that only
// changed a check box must not count as a click on the row, so an event filter notes the item and
// its check state at the press for comparison. Either control may be null, and its part is then
// left out.
QtRecordingsView::QtRecordingsView(CColorListCtrl* list, CGridCtrl* grid, RecordingsPart* handlers, QObject* parent)
    : QObject(parent), m_list(list), m_grid(grid), m_handlers(handlers)
{
    ApplyLook(list, grid);
    if (list != nullptr) {
        // A scroll area gets its mouse events on the viewport, so a filter on the list itself
        // would miss the presses.
        list->viewport()->installEventFilter(this);
        connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
            // The signal comes after the release, when a click on the check box has already
            // changed the state. Pressed at Unchecked (0) and now Checked (2) on the same item
            // means a tick, and no click is reported; 0 and 0 is an ordinary click.
            const bool ticked = item != nullptr && item == m_pressItem && item->checkState(0) != m_pressCheck;
            // Cleared after each click, so the next one isn't compared with an old press on an
            // item that may be gone by then.
            m_pressItem = nullptr;
            if (m_handlers && !ticked) m_handlers->OnListClick(RowOf(item));
        });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
            if (m_handlers) m_handlers->OnListDblClk(RowOf(item));
        });
    }
    if (grid != nullptr) connect(grid, &CGridCtrl::gridNotify, this, &QtRecordingsView::OnGridNotify);
}

// Both controls cut their images from the same strip, 16 pixels each, so an image number means the
// same picture in the list and in the grid.
void QtRecordingsView::ApplyLook(CColorListCtrl* list, CGridCtrl* grid)
{
    const QImage strip = velkor::skin::LoadSkinBitmap(kImageStrip);
    if (list != nullptr) {
        list->SetHeaderColors(0xACA0A0, 0x646060);
        list->SetHeaderOwnerDraw();
        list->SetImageList(strip, kImageWidth);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    if (grid != nullptr) {
        grid->SetFixedGradientColors(0x806060, 0x202020);
        grid->SetFixedEdgeColors(0x606060, 0);
        grid->SetImageList(strip, kImageWidth);
    }
}

bool QtRecordingsView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        m_pressItem = m_list->itemAt(press->position().toPoint());
        // -1 is no check state; it marks a press beside all rows. The event is only observed here
        // and still reaches the list.
        m_pressCheck = m_pressItem != nullptr ? m_pressItem->checkState(0) : -1;
    }
    return QObject::eventFilter(watched, event);
}

// -1 stands for no row: a null item, a list that is gone, or an item that isn't at the top level.
// The click handlers receive this value too and must expect it.
int QtRecordingsView::RowOf(QTreeWidgetItem* item) const
{
    return m_list && item != nullptr ? m_list->indexOfTopLevelItem(item) : -1;
}

// Only a changing selection passes its row on. The two click handlers get no cell, and other codes
// are ignored.
void QtRecordingsView::OnGridNotify(int code, int row, int column)
{
    if (!m_handlers) return;
    switch (code) {
    case NM_CLICK:
        // A press outside every cell moves nothing: no click to hand on.
        if (row >= 0 && column >= 0) m_handlers->OnLButtonDownGrid();
        break;
    case NM_DBLCLK:
        m_handlers->OnLDButtonDownGrid();
        break;
    case GVN_SELCHANGING:
        m_handlers->OnGridSelChanging(row);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ list

int QtRecordingsView::ListRowCount() const { return m_list ? m_list->topLevelItemCount() : 0; }

void QtRecordingsView::AddListRow(const std::array<std::string, 5>& texts, int image)
{
    if (!m_list) return;
    auto* item = new QTreeWidgetItem;
    // Reads exactly five texts, one per column; the array type fixes that count.
    for (int c = 0; c < 5; ++c) item->setText(c, Q(texts[static_cast<size_t>(c)]));
    // Text, check state and image are set before the item is added, so the list receives a
    // finished row. From then on the list owns the item.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    m_list->SetItemImage(item, 0, image);
    m_list->addTopLevelItem(item);
}

void QtRecordingsView::SetListText(int row, int column, const std::string& text)
{
    if (!m_list) return;
    // topLevelItem gives null for a row out of range, which makes such a call do nothing. The
    // other row calls rely on this too.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) item->setText(column, Q(text));
}

int QtRecordingsView::SelectedListRow() const
{
    if (!m_list) return -1;
    QTreeWidgetItem* current = m_list->currentItem();
    // The current row can be unselected, for example after SelectListRow(row, false), so being
    // current isn't enough. Failing that, the first selected item counts, and -1 means that
    // nothing is selected.
    if (current != nullptr && current->isSelected()) return RowOf(current);
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : RowOf(selected.front());
}

void QtRecordingsView::SelectListRow(int row, bool select)
{
    if (!m_list) return;
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item == nullptr) return;
    // Selecting also makes the row current and leaves other selected rows selected, because the
    // flags don't include Clear. Deselecting takes away only the selection; the row stays current.
    if (select)
        m_list->setCurrentItem(item, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else
        item->setSelected(false);
}

void QtRecordingsView::EnsureListRowVisible(int row)
{
    if (!m_list) return;
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) m_list->scrollToItem(item);
}

// ------------------------------------------------------------------ grid

bool QtRecordingsView::GridVertical() const { return m_owner == nullptr || m_owner->m_bGridVertical != 0; }

int QtRecordingsView::GridHeight() const { return m_grid ? m_grid->height() : 0; }

// The layout's width is preferred, since the widget may not have been resized to it yet. A width
// of 0 or less means that the layout has no place for the grid, and the widget's own width is
// used.
int QtRecordingsView::GridLayoutWidth() const
{
    if (m_owner != nullptr) {
        const int width = m_owner->GetLayout().Grid().Rect().Width();
        if (width > 0) return width;
    }
    return m_grid ? m_grid->width() : 0;
}

// Null without a layout owner, and also when the owner has no set, so callers have to test it.
const STRUCT_UI_SET* QtRecordingsView::UiSet() const { return m_owner != nullptr ? m_owner->m_p_ui_set : nullptr; }

void QtRecordingsView::GridReset()
{
    if (!m_grid) return;
    m_grid->DeleteAllItems();
    m_grid->ResetSelectedRange();
    m_grid->ResetSelectedRange();
}

void QtRecordingsView::GridSetCounts(int rows, int columns, int fixedRows, int fixedColumns)
{
    if (!m_grid) return;
    // The totals are set before the fixed counts, because the fixed rows and columns are part of
    // them.
    m_grid->SetRowCount(rows);
    m_grid->SetColumnCount(columns);
    m_grid->SetFixedRowCount(fixedRows);
    m_grid->SetFixedColumnCount(fixedColumns);
}

void QtRecordingsView::GridSetRowHeight(int row, int height)
{
    if (m_grid) m_grid->SetRowHeight(row, height);
}

void QtRecordingsView::GridSetColumnWidth(int column, int width)
{
    if (m_grid) m_grid->SetColumnWidth(column, width);
}

void QtRecordingsView::GridSetCell(int row, int column, const FileGridCell& cell)
{
    if (!m_grid) return;
    GV_ITEM item;
    item.row = row;
    item.col = column;
    // The mask names the fields the grid is to take over. A field filled in below without its flag
    // here would be ignored.
    item.mask = GVIF_TEXT | GVIF_IMAGE | GVIF_BKCLR | GVIF_FGCLR;
    item.strText = Q(cell.text);
    item.iImage = cell.image;
    item.crBkClr = cell.bkColor;
    item.crFgClr = cell.textColor;
    m_grid->SetItem(item);
}

void QtRecordingsView::GridRefresh()
{
    if (m_grid) m_grid->Refresh();
}

int QtRecordingsView::GridRowCount() const { return m_grid ? m_grid->GetRowCount() : 0; }

int QtRecordingsView::GridColumnCount() const { return m_grid ? m_grid->GetColumnCount() : 0; }

void QtRecordingsView::GridSetFocusCell(int row, int column)
{
    if (m_grid) m_grid->SetFocusCell(row, column);
}

// Without a grid the answer is a default cell and not the position of a real one.
CCellID QtRecordingsView::GridFocusCell() const { return m_grid ? m_grid->GetFocusCell() : CCellID(); }

int QtRecordingsView::GridScrollPos(Bar bar) const
{
    return m_grid ? m_grid->GetScrollPos32(bar == Vertical ? SB_VERT : SB_HORZ) : 0;
}

int QtRecordingsView::GridScrollMax(Bar bar) const
{
    return m_grid ? m_grid->GetScrollMax(bar == Vertical ? SB_VERT : SB_HORZ) : 0;
}

// False when the grid is gone, otherwise the grid's own answer.
bool QtRecordingsView::GridSetScrollPos(Bar bar, int position)
{
    return m_grid && m_grid->SetScrollPos32(bar == Vertical ? SB_VERT : SB_HORZ, position);
}

void QtRecordingsView::GridSendScroll(Bar bar, ScrollCode code)
{
    if (!m_grid) return;
    // One line per call. Any code other than LineDown scrolls up or left.
    const int scroll = code == LineDown ? SB_LINEDOWN : SB_LINEUP;
    if (bar == Vertical)
        m_grid->SendVScroll(scroll);
    else
        m_grid->SendHScroll(scroll);
}
