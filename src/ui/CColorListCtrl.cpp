/*
 * A tree widget set up as a flat, row-selecting list that passes its header colours on to a
 * CColorHeaderCtrl and cuts item icons from one image strip.
 */
#include "ui/CColorListCtrl.h"

CColorListCtrl::CColorListCtrl(QWidget* parent) : QTreeWidget(parent), m_header(new CColorHeaderCtrl(this))
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
}

void CColorListCtrl::SetColor1(uint32_t colour) { m_header->SetTextColor(colour); }

void CColorListCtrl::SetColor2(uint32_t colour) { m_header->SetFlatColor(colour); }

void CColorListCtrl::SetHeaderColors(uint32_t top, uint32_t bottom)
{
    m_header->SetGradientColors(top, bottom);
    m_outlineColor = 0;
}

// Covers the columns that exist at the time of the call, so set the columns first. It also
// replaces any text colour given through SetColor1.
void CColorListCtrl::SetHeaderOwnerDraw()
{
    for (int i = 0; i < m_header->count(); ++i) m_header->SetOwnerDraw(i, true);
    m_header->SetTextColor(0xFFFFFF);
}

void CColorListCtrl::SetImageList(const QImage& strip, int imageWidth)
{
    m_images.clear();
    if (imageWidth <= 0 || strip.isNull()) return;
    // Only whole images are cut: a strip 50 wide with 16-pixel images gives three, and the last 2
    // columns are dropped.
    for (int x = 0; x + imageWidth <= strip.width(); x += imageWidth)
        m_images.push_back(QIcon(QPixmap::fromImage(strip.copy(x, 0, imageWidth, strip.height()))));
    if (!m_images.isEmpty()) setIconSize(QSize(imageWidth, strip.height()));
}

void CColorListCtrl::SetItemImage(QTreeWidgetItem* item, int column, int image)
{
    if (!item) return;
    item->setIcon(column, image >= 0 && image < m_images.size() ? m_images[image] : QIcon());
}
