/*
 * Paints the sections of a horizontal list header, either in the QHeaderView style or, for
 * sections marked owner-drawn, through DrawItem. paintSection makes an image of the section's
 * size, lets DrawItem fill it from the origin and copies it to the view's painter. The setters
 * store a colour or a mark and update the viewport, so a change shows at the next paint.
 */
#include "ui/widgets/CColorHeaderCtrl.h"

#include <QApplication>
#include <QPalette>

#include "ui/widgets/FillGradientRect.h"
#include "ui/widgets/GdiDraw.h"

CColorHeaderCtrl::CColorHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // The system's dark shadow and highlight colours stand in until set.
    const QPalette pal = QApplication::palette();
    m_gradientTop = velkor::gdi::RgbToColorRef(pal.color(QPalette::Shadow).rgb());
    m_gradientBottom = velkor::gdi::RgbToColorRef(pal.color(QPalette::Light).rgb());
    m_lightEdge = m_gradientBottom;
    m_darkEdge = m_gradientTop;
    setFixedHeight(m_height);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CColorHeaderCtrl::SetGradientColors(uint32_t top, uint32_t bottom)
{
    m_gradientTop = top;
    m_gradientBottom = bottom;
    // No setter turns the gradient off again, so from here on the flat colour no longer shows in
    // owner-drawn sections.
    m_gradient = true;
    viewport()->update();
}

void CColorHeaderCtrl::SetTextColor(uint32_t colour)
{
    m_textColor = colour;
    viewport()->update();
}

void CColorHeaderCtrl::SetFlatColor(uint32_t colour)
{
    m_flatColor = colour;
    viewport()->update();
}

void CColorHeaderCtrl::SetEdgeColors(uint32_t light, uint32_t dark)
{
    m_lightEdge = light;
    m_darkEdge = dark;
    viewport()->update();
}

void CColorHeaderCtrl::SetOwnerDraw(int logicalIndex, bool ownerDraw)
{
    if (ownerDraw)
        m_ownerDraw.insert(logicalIndex);
    else
        m_ownerDraw.remove(logicalIndex);
    viewport()->update();
}

QSize CColorHeaderCtrl::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(m_height);
    return s;
}

void CColorHeaderCtrl::DrawItem(QImage& image, const QRect& rect, int logicalIndex) const
{
    QPainter painter(&image);
    painter.setClipRect(rect);
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString().left(255) : QString();
    // Right and bottom as the last column and row of the item.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    if (m_gradient) {
        FillGradientRect(painter, rect, m_gradientTop, m_gradientBottom);
        // GdiLine writes to the image itself, so the painter is ended first. A new begin resets
        // the painter's state, which is why the clip is set again after it.
        painter.end();
        const QRgb light = velkor::gdi::ColorRefToRgb(m_lightEdge), dark = velkor::gdi::ColorRefToRgb(m_darkEdge);
        // A 100 by 25 section at the origin has r = 99 and b = 24, so the lines run along its
        // outermost pixels.
        velkor::gdi::GdiLine(image, {r, t}, {l, t}, light);
        velkor::gdi::GdiLine(image, {l, t}, {l, b}, light);
        velkor::gdi::GdiLine(image, {r, t}, {r, b}, dark);
        velkor::gdi::GdiLine(image, {r, b}, {l, b}, dark);
        painter.begin(&image);
        painter.setClipRect(rect);
    } else {
        painter.fillRect(rect, velkor::gdi::ColorRefToRgb(m_flatColor));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the width and height given: for 100 by 25 the
        // call gets 99 by 24 and the frame ends on column 99 and row 24.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.setPen(velkor::gdi::ColorRefToRgb(m_textColor));
    painter.setFont(font());
    painter.drawText(rect.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CColorHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!IsOwnerDraw(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // An empty size would give a null image, which no painter can open.
    if (rect.isEmpty()) return;
    QImage item(rect.size(), QImage::Format_RGB32);
    item.fill(Qt::black);
    DrawItem(item, QRect(QPoint(0, 0), rect.size()), logicalIndex);
    painter->drawImage(rect.topLeft(), item);
}
