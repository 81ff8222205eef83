/*
 * Sets up a flat tree widget that behaves as a table of rows and forwards its header colours to
 * the CColorHeaderCtrl it creates. Images come from one strip, which is cut into icons first and
 * then assigned to cells by index.
 */
#include "ui/widgets/CColorListCtrl.h"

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

void CColorListCtrl::SetHeaderOwnerDraw()
{
    // Marks only the sections that exist now, so call this after the columns are set; a column
    // added later keeps the style's look.
    for (int i = 0; i < m_header->count(); ++i) m_header->SetOwnerDraw(i, true);
    m_header->SetTextColor(0xFFFFFF);
}

QVector<QPixmap> CColorListCtrl::SplitImageStrip(const QImage& strip, int imageWidth)
{
    QVector<QPixmap> images;
    if (imageWidth <= 0 || strip.isNull()) return images;
    QImage keyed = strip.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque here and in the comparison below, so only the colour decides what
    // becomes transparent.
    const QRgb key = keyed.pixel(0, 0) | 0xFF000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    // Only whole images are taken: a strip 50 wide with imageWidth 16 gives three, and its last
    // two columns are dropped.
    for (int x = 0; x + imageWidth <= keyed.width(); x += imageWidth)
        images.push_back(QPixmap::fromImage(keyed.copy(x, 0, imageWidth, keyed.height())));
    return images;
}

void CColorListCtrl::SetImageList(const QImage& strip, int imageWidth)
{
    m_images.clear();
    for (const QPixmap& p : SplitImageStrip(strip, imageWidth)) m_images.push_back(QIcon(p));
    if (!m_images.isEmpty()) setIconSize(QSize(imageWidth, strip.height()));
}

void CColorListCtrl::SetItemImage(QTreeWidgetItem* item, int column, int image)
{
    if (!item) return;
    item->setIcon(column, image >= 0 && image < m_images.size() ? m_images[image] : QIcon());
}
