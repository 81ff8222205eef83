// Geometry, input and painting of the bitmap slider; see CBitmapSlider.h.
#include "ui/CBitmapSlider.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ui/CMemDC.h"
#include "ui/GdiDraw.h"
#include "ui/SkinArt.h"
#include "ui/WindowMessageEvent.h"

namespace {

// Converting a double outside the range of int is undefined, so such values stop at the limits and
// NaN or infinity gives 0. Fractions are dropped towards zero: -2.7 becomes -2.
int TruncToInt(double v)
{
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    if (t >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(t);
}

}  // namespace

CBitmapSlider::CBitmapSlider(QWidget* parent, int id) : QWidget(parent), m_id(id)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt then leaves the background alone, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CBitmapSlider::LoadPicture(unsigned id, bool transparent, uint32_t color, int x, int y, Picture& out)
{
    // Emptied first, so a failed load leaves no earlier picture behind.
    out = Picture();
    QImage image = velkor::skin::LoadSkinBitmap(id);
    if (image.isNull()) return false;
    if (transparent) {
        const QRgb key = velkor::gdi::ResolveColor(color, image, QPoint(x, y), qRgb(0, 0, 0));
        // The mask is found by the key colour, so it must be built before the next line clears
        // that colour from the image.
        out.mask = velkor::gdi::BuildColorKeyMask(image, key);
        velkor::gdi::ClearKeyPixels(image, key);
    }
    out.image = image;
    return true;
}

// An id of 0 removes the channel and counts as success; an activeId of 0 means one picture for the
// whole channel. On success the widget takes the size of the picture.
bool CBitmapSlider::SetBitmapChannel(unsigned id, unsigned activeId, bool transparent, uint32_t color, int x, int y)
{
    m_channel = m_channelActive = Picture();
    m_channelLoaded = m_activeChannel = false;
    if (id == 0) {
        update();
        return true;
    }
    if (!LoadPicture(id, transparent, color, x, y, m_channel)) return false;
    if (activeId != 0) {
        // Both pictures must have the same size, because Render cuts them with one width and
        // height. A mismatch or failed load leaves the slider with no channel at all.
        if (!LoadPicture(activeId, transparent, color, x, y, m_channelActive) ||
            m_channelActive.image.size() != m_channel.image.size()) {
            m_channel = m_channelActive = Picture();
            return false;
        }
        m_activeChannel = true;
    }
    m_width = m_channel.image.width();
    m_height = m_channel.image.height();
    resize(m_width, m_height);
    m_channelTransparent = transparent;
    m_channelLoaded = true;
    update();
    return true;
}

// Follows the same rules as SetBitmapChannel, except that the widget is not resized.
bool CBitmapSlider::SetBitmapThumb(unsigned id, unsigned activeId, bool transparent, uint32_t color, int x, int y)
{
    m_thumb = m_thumbActive = Picture();
    m_thumbLoaded = m_activeThumb = false;
    if (id == 0) {
        update();
        return true;
    }
    if (!LoadPicture(id, transparent, color, x, y, m_thumb)) return false;
    if (activeId != 0) {
        if (!LoadPicture(activeId, transparent, color, x, y, m_thumbActive) ||
            m_thumbActive.image.size() != m_thumb.image.size()) {
            m_thumb = m_thumbActive = Picture();
            return false;
        }
        m_activeThumb = true;
    }
    m_thumbWidth = m_thumb.image.width();
    m_thumbHeight = m_thumb.image.height();
    // Without a channel picture the thumb's travel is based on the size the widget has now. A
    // channel loaded afterwards replaces these values.
    if (!m_channelLoaded) {
        m_width = width();
        m_height = height();
    }
    m_thumbTransparent = transparent;
    m_thumbLoaded = true;
    update();
    return true;
}

void CBitmapSlider::SetRange(int minimum, int maximum, bool redraw)
{
    // The position is left as it is; SetPos is what brings it into the range.
    m_min = minimum;
    m_max = maximum;
    if (redraw) update();
}

int CBitmapSlider::SetPageSize(int size)
{
    const int old = m_page;
    m_page = size;
    return old;
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    update();
}

void CBitmapSlider::SetDrawFocusRect(bool flag, bool redraw)
{
    m_drawFocusRect = flag;
    if (redraw) update();
}

void CBitmapSlider::Enable(bool flag)
{
    m_enabled = flag;
    // Ends a drag without posting WM_SLIDER_MOVED, as the later button release is ignored while
    // m_dragging is false.
    if (!m_enabled && m_dragging) m_dragging = false;
    update();
}

// Clamps, stores and repaints but posts nothing, so a program setting the position gets no message
// back; the input handlers post for themselves. Returns the pixel column of the thumb's centre.
int CBitmapSlider::SetPos(int value)
{
    m_pos = value > m_max ? m_max : value;
    // Tested last, so the minimum wins if the range is reversed.
    if (m_pos < m_min) m_pos = m_min;
    update();
    return ValueToPixel(m_pos);
}

int CBitmapSlider::ValueToPixel(int value) const
{
    // An empty range would divide by zero below; the thumb rests at the left end instead.
    if (m_max == m_min) return m_marginLeft + m_thumbWidth / 2;
    // The travel is what the centre of the thumb can cover. Width 200, margins of 5 and a thumb of
    // 20 leave 170; value 50 of 0 to 100 then lies at 5 + 85 + 10 = 100.
    const double travel = double(m_width) - m_marginRight - m_thumbWidth - m_marginLeft;
    const double x = travel * (double(value) - m_min) / (double(m_max) - double(m_min));
    return m_marginLeft + TruncToInt(x) + m_thumbWidth / 2;
}

// The reverse of ValueToPixel: with the same numbers, x = 100 gives (100 - 10 - 5) / 170 * 100 =
// 50. Fractions are dropped, so several pixels can share one value when the range is small. The
// result is not clamped here; SetPos does that.
int CBitmapSlider::PixelToValue(int x) const
{
    const double travel = double(m_width) - m_marginRight - m_marginLeft - m_thumbWidth;
    if (travel == 0) return m_min;
    return TruncToInt(m_min + (double(x) - m_thumbWidth / 2 - m_marginLeft) / travel * (double(m_max) - m_min));
}

void CBitmapSlider::Post(unsigned message)
{
    // The event is delivered later from the event loop, which also deletes it. It carries the
    // position as it was when posted.
    if (parentWidget() != nullptr)
        QCoreApplication::postEvent(parentWidget(), new WindowMessageEvent(message, quintptr(m_id), m_pos));
}

void CBitmapSlider::DragTo(int x)
{
    int q = x - m_dragOffset;
    // Keeps the whole thumb between the margins, as q is the column of its centre.
    if (q < m_marginLeft + m_thumbWidth / 2) q = m_marginLeft + m_thumbWidth / 2;
    if (q > m_width - m_marginRight - m_thumbWidth / 2) q = m_width - m_marginRight - m_thumbWidth / 2;
    // No message when the thumb already stands there. The test is on pixels, so with a small range
    // two messages in a row may carry the same position.
    if (q != ValueToPixel(m_pos)) {
        SetPos(PixelToValue(q));
        Post(WM_SLIDER_MOVING);
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* e)
{
    if (!m_enabled || e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    const int x = e->position().toPoint().x();
    const int d = x - ValueToPixel(m_pos);
    // A press on the thumb keeps its distance from the centre, so the thumb does not jump: centre
    // 100, press at 106, offset 6, and DragTo finds q = 100 unchanged. A press beside the thumb
    // has offset 0 and brings the centre to the mouse.
    m_dragOffset = std::abs(d) <= m_thumbWidth / 2 ? d : 0;
    DragTo(x);
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    if (m_enabled && m_dragging) DragTo(e->position().toPoint().x());
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (!m_enabled || e->button() != Qt::LeftButton || !m_dragging) return;
    // Cleared before the repaint, so that the thumb is drawn in its normal picture again. The
    // message that follows is posted even if the press never changed the position.
    m_dragging = false;
    update();
    Post(WM_SLIDER_MOVED);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* e)
{
    if (!m_enabled) {
        e->accept();
        return;
    }
    int pos = m_pos;
    switch (e->key()) {
    case Qt::Key_PageUp:
        pos = m_pos - m_page;
        break;
    case Qt::Key_PageDown:
        pos = m_pos + m_page;
        break;
    case Qt::Key_End:
        pos = m_max;
        break;
    case Qt::Key_Home:
        pos = m_min;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        pos = m_pos - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        pos = m_pos + 1;
        break;
    default:
        // Other keys go to the base class, which lets the parent have them.
        QWidget::keyPressEvent(e);
        return;
    }
    // The steps above may leave the range; SetPos brings them back. WM_SLIDER_MOVED follows even
    // when the position was already at its end.
    SetPos(pos);
    Post(WM_SLIDER_MOVED);
}

void CBitmapSlider::focusInEvent(QFocusEvent* e)
{
    m_hasFocus = true;
    update();
    QWidget::focusInEvent(e);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* e)
{
    m_hasFocus = false;
    update();
    QWidget::focusOutEvent(e);
}

void CBitmapSlider::DrawPicture(QImage& dc, QPoint at, const QImage& image, const QImage& mask, const QRect& source,
                                bool transparent) const
{
    if (transparent && !mask.isNull()) {
        // The AND clears the places the picture will fill and keeps the background elsewhere; the
        // OR then puts the picture in. This order matters, as an AND afterwards would wipe the
        // picture out again. It also relies on LoadPicture having cleared the key pixels.
        velkor::gdi::BlitAnd(dc, at, mask, source);
        velkor::gdi::BlitOr(dc, at, image, source);
    } else {
        velkor::gdi::BlitCopy(dc, at, image, source);
    }
}

void CBitmapSlider::Render(QImage& buffer) const
{
    // The work image starts as the parent's skin at every paint (or the
    // background colour under an opaque channel), so an earlier focus
    // rectangle or thumb never needs to be taken off again.
    CMemDC mem(buffer, this, buffer.rect(), m_channelTransparent);
    QImage& dc = mem.Image();
    const int p = ValueToPixel(m_pos);
    if (m_channelLoaded) {
        if (m_activeChannel) {
            // The thumb's centre divides the channel: with a width of 200 and p = 100, columns 0
            // to 99 come from the active picture and 100 to 199 from the normal one. Clamping
            // keeps both source rectangles inside the pictures.
            const int split = std::clamp(p, 0, m_width);
            DrawPicture(dc, QPoint(split, 0), m_channel.image, m_channelActive.mask,
                        QRect(split, 0, m_width - split, m_height), m_channelTransparent);
            DrawPicture(dc, QPoint(0, 0), m_channelActive.image, m_channel.mask, QRect(0, 0, split, m_height),
                        m_channelTransparent);
        } else {
            DrawPicture(dc, QPoint(0, 0), m_channel.image, m_channel.mask, QRect(0, 0, m_width, m_height),
                        m_channelTransparent);
        }
    }
    if (m_thumbLoaded) {
        const QImage& picture = m_dragging && m_activeThumb ? m_thumbActive.image : m_thumb.image;
        DrawPicture(dc, QPoint(p - m_thumbWidth / 2, m_marginTop), picture, m_thumb.mask,
                    QRect(0, 0, m_thumbWidth, m_thumbHeight), m_thumbTransparent);
    }
    // Drawn last because it inverts what is already in the buffer.
    if (m_drawFocusRect && m_hasFocus && m_enabled) velkor::gdi::DrawFocusRectXor(dc, dc.rect());
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QImage buffer(size(), QImage::Format_RGB32);
    // A widget without area gives a null image, and there is nothing to paint.
    if (buffer.isNull()) return;
    Render(buffer);
    QPainter(this).drawImage(0, 0, buffer);
}
