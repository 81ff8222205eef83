// Fill, text and repaint rules of the text progress bar; see
// CTextProgressCtrl.h.
#include "ui/widgets/CTextProgressCtrl.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "ui/widgets/GdiDraw.h"

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CTextProgressCtrl::SetRange(int lower, int upper) { m_numbers.SetRange(lower, upper); }

void CTextProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_numbers.Lower();
    upper = m_numbers.Upper();
}

int CTextProgressCtrl::SetPos(int position)
{
    const int old = m_numbers.Pos();
    // SetPos comes first in the condition, so the position is stored even while the bar is hidden.
    if (m_numbers.SetPos(position, width()) && isVisible()) repaint();
    return old;
}

uint32_t CTextProgressCtrl::SetBarColor(uint32_t c)
{
    // After the swap c holds the former colour, which is the answer. Nothing is repainted here;
    // the new colour shows at the next paint.
    std::swap(m_barColor, c);
    return c;
}

uint32_t CTextProgressCtrl::SetTextColor(uint32_t c)
{
    std::swap(m_textColor, c);
    return c;
}

uint32_t CTextProgressCtrl::SetTextBkColor(uint32_t c)
{
    std::swap(m_textBkColor, c);
    return c;
}

uint32_t CTextProgressCtrl::SetBkColor(uint32_t c)
{
    std::swap(m_platformBkColor, c);
    return c;
}

void CTextProgressCtrl::SetWindowText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    // Only queues a paint, so several changes in a row can share one, unlike the immediate repaint
    // in SetPos.
    update();
}

int CTextProgressCtrl::GetWindowText(QString& out, int maxChars) const
{
    // A negative maxChars counts as 0 and gives an empty text; 3 on "Ready" gives "Rea" and
    // answers 3.
    const int n = std::max(0, std::min(maxChars, int(m_text.size())));
    out = m_text.left(n);
    return n;
}

QString CTextProgressCtrl::DisplayText() const
{
    if (!m_text.isEmpty()) return m_text;
    return QString::fromStdString(m_numbers.Percentage());
}

bool CTextProgressCtrl::PaintBar(QImage& dc) const
{
    if (!m_numbers.Drawable() || dc.isNull()) return false;
    const QRect r = dc.rect();
    const int x = m_numbers.FillEdge(r.left(), r.width());
    // QRect corners are inclusive, hence x - 1: with a width of 200 and x = 50, filled covers
    // columns 0 to 49 and empty 50 to 199, with no gap or overlap.
    const QRect filled(QPoint(r.left(), r.top()), QPoint(x - 1, r.bottom()));
    const QRect empty(QPoint(x, r.top()), r.bottomRight());
    QPainter p(&dc);
    p.fillRect(filled.intersected(r), QColor::fromRgb(velkor::gdi::ColorRefToRgb(m_barColor)));
    p.fillRect(empty.intersected(r), QColor::fromRgb(velkor::gdi::ColorRefToRgb(m_bkColor)));
    const QString text = DisplayText();
    const int align = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    p.setFont(font());
    // Both passes centre the text in the whole of r and differ only in clip and pen, so the two
    // parts of a letter cut by the edge line up.
    p.setClipRect(filled.intersected(r));
    p.setPen(QColor::fromRgb(velkor::gdi::ColorRefToRgb(m_textBkColor)));
    p.drawText(r, align, text);
    p.setClipRect(empty.intersected(r));
    p.setPen(QColor::fromRgb(velkor::gdi::ColorRefToRgb(m_textColor)));
    p.drawText(r, align, text);
    return true;
}

void CTextProgressCtrl::paintEvent(QPaintEvent*)
{
    QImage dc(size(), QImage::Format_RGB32);
    // A widget of no size gives a null image, which PaintBar refuses, so no painter is opened.
    if (PaintBar(dc)) QPainter(this).drawImage(0, 0, dc);
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_numbers.Resized();
}
