// Fill, text and repaint rules of the text progress bar; see
// CTextProgressCtrl.h.
#include "ui/CTextProgressCtrl.h"

#include <QPainter>

#include <cmath>

#include "ui/GdiDraw.h"

namespace {

// trunc(width x (pos - lower) / (upper - lower)), computed so that whole
// fractions come out whole (29 of 100 on 200 px is 58, not 57.99...).
long long Scaled(long long width, int pos, int lower, int upper)
{
    // Multiplies before dividing: 200 x 29 / 100 is 5800 / 100, exactly 58, while 29 / 100 first
    // would bring in a rounding error.
    const double v = double(width) * (double(pos) - lower) / (double(upper) - lower);
    // An empty range divides by zero; the infinity or NaN becomes 0.
    if (!std::isfinite(v)) return 0;
    // The clamp comes before the cast because converting a double outside the range of long long
    // is undefined.
    return (long long)std::trunc(std::clamp(v, -1e15, 1e15));
}

}  // namespace

// The attribute tells Qt not to erase the background before paintEvent, which avoids flicker.
CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Only stores the limits; the fill is worked out again at the next SetPos or paint.
void CTextProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CTextProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

// Stores the position unclamped and returns the previous one. The repaint is immediate, and
// happens only when the fill moves by a whole pixel: with range 0 to 1000 on 200 px, going from
// 500 to 504 keeps 100 and paints nothing.
int CTextProgressCtrl::SetPos(int position)
{
    const int old = m_pos;
    m_pos = position;
    if (m_upper == m_lower) {
        m_filledWidth = 0;
        return old;
    }
    const long long w = Scaled(width(), m_pos, m_lower, m_upper);
    const int filled = int(std::clamp<long long>(w, -1000000000LL, 1000000000LL));
    if (filled != m_filledWidth) {
        m_filledWidth = filled;
        if (isVisible()) repaint();
    }
    return old;
}

uint32_t CTextProgressCtrl::SetBarColor(uint32_t c)
{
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

// An empty text brings back the percentage, see DisplayText. Unlike SetPos, this queues the
// repaint.
void CTextProgressCtrl::SetWindowText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    update();
}

int CTextProgressCtrl::GetWindowText(QString& out, int maxChars) const
{
    // Negative maxChars must become 0 here, since QString::left answers the whole string for a
    // negative length.
    const int n = std::max(0, std::min(maxChars, int(m_text.size())));
    out = m_text.left(n);
    return n;
}

QString CTextProgressCtrl::DisplayText() const
{
    if (!m_text.isEmpty()) return m_text;
    if (m_upper == m_lower) return QString();
    // Truncated, not rounded: 2 of 3 shows 66%.
    return QStringLiteral("%1%").arg(Scaled(100, m_pos, m_lower, m_upper));
}

bool CTextProgressCtrl::PaintBar(QImage& dc) const
{
    if (m_upper <= m_lower || dc.isNull()) return false;
    const QRect r = dc.rect();
    const long long edge = r.left() + Scaled(r.width(), m_pos, m_lower, m_upper);
    // x is the first pixel of the empty part. At 29 of 100 on 200 px it is 58, so the fill covers
    // 0 to 57 and the rest 58 to 199; QRect corners are inclusive.
    const int x = int(std::clamp<long long>(edge, r.left() - 1, r.right() + 1));
    const QRect filled(QPoint(r.left(), r.top()), QPoint(x - 1, r.bottom()));
    const QRect empty(QPoint(x, r.top()), r.bottomRight());
    QPainter p(&dc);
    p.fillRect(filled.intersected(r), QColor::fromRgb(velkor::gdi::ColorRefToRgb(m_barColor)));
    p.fillRect(empty.intersected(r), QColor::fromRgb(velkor::gdi::ColorRefToRgb(m_bkColor)));
    const QString text = DisplayText();
    const int align = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    p.setFont(font());
    // The text is drawn twice at the same place, each time clipped to one part, so a letter across
    // the edge changes colour in its middle.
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
    // Painted off screen and copied in one step; a widget without area gives a null image, which
    // PaintBar refuses.
    QImage dc(size(), QImage::Format_RGB32);
    if (PaintBar(dc)) QPainter(this).drawImage(0, 0, dc);
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // No fill from 0 up equals -1, so the next such SetPos repaints even if the pixel count
    // matches the old one.
    m_filledWidth = -1;
}
