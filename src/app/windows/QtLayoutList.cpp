// The recordings list as a layout window.
#include "app/windows/QtLayoutList.h"

#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/GdiDraw.h"

// Applies the layout's colours and column widths to a list widget and measures how wide a cell
// must be for a text. Each call first fetches the widget through list(), which gives null once the
// widget is destroyed; the setters then do nothing and the measurement answers 0. The text and
// background setters convert the colour value to RGB for the palette, while the numbered colours
// go to the list unconverted.
QtLayoutList::QtLayoutList(CColorListCtrl* list) : QtLayoutWidget<LayoutList>(list) {}

CColorListCtrl* QtLayoutList::list() const { return static_cast<CColorListCtrl*>(m_widget.data()); }

void QtLayoutList::SetTextColor(uint32_t color)
{
    CColorListCtrl* l = list();
    if (!l) return;
    // The palette is copied, changed in one role and set back, so the other roles keep their
    // colours.
    QPalette p = l->palette();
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
    // An index outside 1 to 6 is ignored.
    default:
        break;
    }
}

void QtLayoutList::SetColumnWidth(int column, int width)
{
    if (CColorListCtrl* l = list()) l->setColumnWidth(column, width);
}

int QtLayoutList::CellWidthFor(int column, const std::string& text) const
{
    CColorListCtrl* l = list();
    if (!l) return 0;
    // The cell as the list's delegate measures it.
    QStyleOptionViewItem option;
    option.initFrom(l);
    option.font = l->font();
    option.features = QStyleOptionViewItem::HasDisplay;
    // Without these two features the style would leave out the check box and the image, and the
    // width for column 0 would come out too small.
    if (column == 0) option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = l->iconSize();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.text = QString::fromStdString(text);
    option.widget = l;
    return l->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), l).width();
}
