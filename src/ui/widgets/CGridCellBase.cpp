/*
 * Paints one grid cell in layers: background and edges, then the picture, then the text, each step
 * shrinking the rectangle left for the next. Colours left at CLR_DEFAULT are looked up in the grid
 * on each draw, so a changed grid default shows in those cells at the next full paint.
 */
#include "ui/widgets/CGridCellBase.h"

#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/FillGradientRect.h"
#include "ui/widgets/GdiDraw.h"

bool CGridCellBase::Draw(QImage& dc, int row, int col, QRect rect, uint32_t gradientTop, uint32_t gradientBottom,
                         uint32_t lightEdge, uint32_t darkEdge, bool /*erase*/, int mode) const
{
    if (!m_grid || rect.isEmpty()) return false;
    // Position alone makes a cell fixed; its state bits are not consulted.
    const bool fixed = row < m_grid->GetFixedRowCount() || col < m_grid->GetFixedColumnCount();
    QPainter painter(&dc);
    painter.setClipRect(rect);
    uint32_t text = fgColor;
    if (fixed) {
        if (mode == 1)
            FillGradientRect(painter, rect, gradientTop, gradientBottom);
        else
            painter.fillRect(rect, velkor::gdi::ColorRefToRgb(m_grid->GetFixedBkColor()));
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        // The painter is closed while the edge lines are drawn straight on the picture. Beginning
        // again resets its settings, so the clip is set anew.
        painter.end();
        const QRgb light = velkor::gdi::ColorRefToRgb(lightEdge), dark = velkor::gdi::ColorRefToRgb(darkEdge);
        velkor::gdi::GdiLine(dc, {r, t}, {l, t}, light);
        velkor::gdi::GdiLine(dc, {l, t}, {l, b}, light);
        velkor::gdi::GdiLine(dc, {r, t}, {r, b}, dark);
        velkor::gdi::GdiLine(dc, {r, b}, {l, b}, dark);
        painter.begin(&dc);
        painter.setClipRect(rect);
        rect.adjust(1, 1, -1, -1);
        if (text == CLR_DEFAULT) text = m_grid->GetFixedTextColor();
    } else {
        const uint32_t bk = bkColor == CLR_DEFAULT ? m_grid->GetTextBkColor() : bkColor;
        painter.fillRect(rect, velkor::gdi::ColorRefToRgb(bk));
        // Grid lines on the right and bottom edge.
        const QColor line = velkor::gdi::ColorRefToRgb(m_grid->GetGridLineColor());
        // The lines lie inside the cell's own last column and row, so neighbours share no pixels
        // and the content area shrinks by one each way.
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), line);
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
        rect.adjust(0, 0, -1, -1);
        if (text == CLR_DEFAULT) text = m_grid->GetTextColor();
    }
    rect.adjust(2, 0, -2, 0);
    const QPixmap* pic = m_grid->Image(image);
    if (pic) {
        // Centred vertically: 16 rows of picture in a height of 20 start 2 rows down. The text
        // then starts 2 pixels right of the picture, or at the margin without one.
        painter.drawPixmap(rect.left(), rect.top() + (rect.height() - pic->height()) / 2, *pic);
        rect.setLeft(rect.left() + pic->width() + 2);
    }
    painter.setPen(velkor::gdi::ColorRefToRgb(text));
    painter.setFont(m_grid->font());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, this->text);
    return true;
}
