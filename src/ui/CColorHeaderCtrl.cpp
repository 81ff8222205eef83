/*
 * Paints a horizontal header whose sections can each switch from the style's own look to a custom
 * one. Setters store the colours and request a repaint; paintSection then picks the path for each
 * section, and only those registered through SetOwnerDraw reach DrawItem. The stored colours
 * therefore have no effect on a section that isn't registered. DrawItem fills with a gradient once
 * SetGradientColors has been called, and with the flat colour until then.
 */
#include "ui/CColorHeaderCtrl.h"

#include <QApplication>
#include <QPalette>

#include "ui/FillGradientRect.h"
#include "ui/LookDrawing.h"

CColorHeaderCtrl::CColorHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // The system's dark shadow and highlight colours stand in until set.
    const QPalette pal = QApplication::palette();
    m_gradientTop = look::RgbToColorRef(pal.color(QPalette::Shadow).rgb());
    m_gradientBottom = look::RgbToColorRef(pal.color(QPalette::Light).rgb());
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

// The set holds logical indexes, so the choice stays with a column when it is moved to another
// position.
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

void CColorHeaderCtrl::DrawItem(QPainter& painter, const QRect& rect, int logicalIndex) const
{
    const QString text = model()
        ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString().left(255)
        : QString();
    // Right and bottom as the last column and row of the item.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    if (m_gradient) {
        FillGradientRect(painter, rect, m_gradientTop, m_gradientBottom);
        const QColor light = look::ColorRefToColor(m_lightEdge), dark = look::ColorRefToColor(m_darkEdge);
        look::GdiLine(painter, {r, t}, {l, t}, light);
        look::GdiLine(painter, {l, t}, {l, b}, light);
        // Both this line and the top one start at the upper right corner; drawn later, the dark
        // edge wins it.
        look::GdiLine(painter, {r, t}, {r, b}, dark);
        look::GdiLine(painter, {r, b}, {l, b}, dark);
    } else {
        painter.fillRect(rect, look::ColorRefToColor(m_flatColor));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen covers one column and row more than the rectangle's size, hence the -1:
        // a 100 by 20 item is framed as 99 by 19 and the border stays inside it.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.setPen(look::ColorRefToColor(m_textColor));
    painter.setFont(font());
    painter.drawText(rect.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CColorHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!IsOwnerDraw(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // DrawItem changes pen, brush and font, and the clip is narrowed too; saving keeps all this
    // from reaching the next section drawn with the same painter.
    painter->save();
    painter->setClipRect(rect);
    DrawItem(*painter, rect, logicalIndex);
    painter->restore();
}
