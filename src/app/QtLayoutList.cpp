// The recordings list as a layout window.
#include "app/QtLayoutList.h"

#include <QPalette>

#include "ui/CColorListCtrl.h"
#include "ui/GdiDraw.h"

// Passes the layout's colours and column widths on to the list widget. Each setter fetches the
// widget through list() and does nothing when that returns null.
QtLayoutList::QtLayoutList(CColorListCtrl* list) : QtLayoutWidget<LayoutList>(list) {}

// The downcast relies on the constructor, which accepts nothing but a CColorListCtrl.
CColorListCtrl* QtLayoutList::list() const { return static_cast<CColorListCtrl*>(m_widget.data()); }

void QtLayoutList::SetTextColor(uint32_t color)
{
    CColorListCtrl* l = list();
    if (!l) return;
    QPalette p = l->palette();
    // A COLORREF keeps red in its lowest byte and Qt's QRgb keeps blue there, so the value is
    // converted first.
    p.setColor(QPalette::Text, QColor::fromRgb(velkor::gdi::ColorRefToRgb(color)));
    l->setPalette(p);
}

void QtLayoutList::SetBkColor(uint32_t color)
{
    CColorListCtrl* l = list();
    if (!l) return;
    QPalette p = l->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(velkor::gdi::ColorRefToRgb(color)));
    l->setPalette(p);
}

void QtLayoutList::SetColor(int index, uint32_t color)
{
    CColorListCtrl* l = list();
    if (!l) return;
    // Indexes run from 1 to 6; others are ignored.
    switch (index) {
    case 1:
        l->SetColor1(color);
        break;
    case 2:
        l->SetColor2(color);
        break;
    case 3:
        l->SetColor3(color);
        break;
    case 4:
        l->SetColor4(color);
        break;
    case 5:
        l->SetColor5(color);
        break;
    case 6:
        l->SetColor6(color);
        break;
    default:
        break;
    }
}

void QtLayoutList::SetColumnWidth(int column, int width)
{
    if (CColorListCtrl* l = list()) l->setColumnWidth(column, width);
}
