// Geometry, input and painting of the bitmap slider; see CBitmapSlider.h.
#include "ui/widgets/CBitmapSlider.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/widgets/CMemDC.h"
#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinArt.h"
#include "ui/widgets/WindowMessageEvent.h"

CBitmapSlider::CBitmapSlider(QWidget* parent, int id) : QWidget(parent), m_id(id)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CBitmapSlider::LoadPicture(unsigned id, bool transparent, uint32_t color, int x, int y, Picture& out)
{
    out = Picture();
    QImage image = velkor::skin::LoadSkinBitmap(id);
    if (image.isNull()) return false;
    if (transparent) {
        const QRgb key = velkor::gdi::ResolveColor(color, image, QPoint(x, y), qRgb(0, 0, 0));
        // The mask has to be built before ClearKeyPixels: afterwards the key pixels are black and
        // can no longer be told by their colour.
        out.mask = velkor::gdi::BuildColorKeyMask(image, key);
        velkor::gdi::ClearKeyPixels(image, key);
    }
    out.image = image;
    return true;
}

// The old pictures go first, so a failed load leaves no channel; the scale's width, the height and
// the widget's size then stay as they were.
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
        // Render cuts both pictures at one column and draws them over one height, so an active
        // picture of another size is refused and the normal one is dropped with it.
        if (!LoadPicture(activeId, transparent, color, x, y, m_channelActive) ||
            m_channelActive.image.size() != m_channel.image.size()) {
            m_channel = m_channelActive = Picture();
            return false;
        }
        m_activeChannel = true;
    }
    m_scale.SetWidth(m_channel.image.width());
    m_height = m_channel.image.height();
    resize(m_scale.Width(), m_height);
    m_channelTransparent = transparent;
    m_channelLoaded = true;
    update();
    return true;
}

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
    m_scale.SetThumbWidth(m_thumb.image.width());
    m_thumbHeight = m_thumb.image.height();
    // Without a channel the track takes the widget's size as it is at this call; a channel loaded
    // later puts in its own.
    if (!m_channelLoaded) {
        m_scale.SetWidth(width());
        m_height = height();
    }
    m_thumbTransparent = transparent;
    m_thumbLoaded = true;
    update();
    return true;
}

void CBitmapSlider::SetRange(int minimum, int maximum, bool redraw)
{
    m_scale.SetRange(minimum, maximum);
    if (redraw) update();
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom)
{
    m_scale.SetMargins(left, right);
    m_marginTop = top;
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
    // A drag left open here would go on after the control is enabled again, with the next move of
    // the held mouse.
    if (!m_enabled) m_scale.EndDrag();
    update();
}

// Posts nothing to the parent: code that moves the thumb has to act on the new position itself.
int CBitmapSlider::SetPos(int value)
{
    const int pixel = m_scale.SetPos(value);
    update();
    return pixel;
}

// The event carries the position at the time of posting, so GetPos may already be further on when
// the parent handles it. The event queue owns the event and deletes it.
void CBitmapSlider::Post(unsigned message)
{
    if (parentWidget() != nullptr)
        QCoreApplication::postEvent(parentWidget(), new WindowMessageEvent(message, quintptr(m_id), m_scale.Pos()));
}

void CBitmapSlider::DragTo(int x)
{
    if (m_scale.DragTo(x)) {
        update();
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
    const int x = e->position().toPoint().x();
    m_scale.BeginDrag(x);
    // A drag step at the pressed pixel itself lets a press that shifts the position report
    // WM_SLIDER_MOVING at once, without waiting for a mouse move. The update after it shows the
    // active thumb even when the position stayed.
    DragTo(x);
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    if (m_enabled && m_scale.Dragging()) DragTo(e->position().toPoint().x());
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // EndDrag stands last in the test, so that releasing another button leaves a running drag
    // alone.
    if (!m_enabled || e->button() != Qt::LeftButton || !m_scale.EndDrag()) return;
    update();
    Post(WM_SLIDER_MOVED);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* e)
{
    if (!m_enabled) {
        e->accept();
        return;
    }
    SliderScale::Key key;
    switch (e->key()) {
    case Qt::Key_PageUp:
        key = SliderScale::Key::PageUp;
        break;
    case Qt::Key_PageDown:
        key = SliderScale::Key::PageDown;
        break;
    case Qt::Key_End:
        key = SliderScale::Key::End;
        break;
    case Qt::Key_Home:
        key = SliderScale::Key::Home;
        break;
    case Qt::Key_Left:
        key = SliderScale::Key::Left;
        break;
    case Qt::Key_Up:
        key = SliderScale::Key::Up;
        break;
    case Qt::Key_Right:
        key = SliderScale::Key::Right;
        break;
    case Qt::Key_Down:
        key = SliderScale::Key::Down;
        break;
    default:
        // The base class ignores the key, so it travels on to the parent; this is how Esc reaches
        // a dialog around the slider.
        QWidget::keyPressEvent(e);
        return;
    }
    SetPos(m_scale.KeyTarget(key));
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
    // The AND keeps the background under the mask's white and blackens it elsewhere, then the OR
    // fills in the picture. On a background of 0x336699 a key pixel gives 0x336699 & 0xFFFFFF | 0
    // = 0x336699, and a picture pixel 0x102030 gives 0 | 0x102030 = 0x102030.
    if (transparent && !mask.isNull()) {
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
    const int p = m_scale.ValueToPixel(m_scale.Pos());
    const int width = m_scale.Width();
    if (m_channelLoaded) {
        if (m_activeChannel) {
            // The clamp keeps both source rectangles inside the pictures and their widths from
            // going negative. With a width of 100 and p = 30, the active picture fills columns 0
            // to 29 and the normal one 30 to 99.
            const int split = std::clamp(p, 0, width);
            DrawPicture(dc, QPoint(split, 0), m_channel.image, m_channelActive.mask,
                        QRect(split, 0, width - split, m_height), m_channelTransparent);
            DrawPicture(dc, QPoint(0, 0), m_channelActive.image, m_channel.mask, QRect(0, 0, split, m_height),
                        m_channelTransparent);
        } else {
            DrawPicture(dc, QPoint(0, 0), m_channel.image, m_channel.mask, QRect(0, 0, width, m_height),
                        m_channelTransparent);
        }
    }
    if (m_thumbLoaded) {
        const QImage& picture = m_scale.Dragging() && m_activeThumb ? m_thumbActive.image : m_thumb.image;
        const int thumbWidth = m_scale.ThumbWidth();
        // p is the thumb's centre, so half its width comes off: an 11-pixel thumb at p = 30 starts
        // at 25 and covers 25 to 35.
        DrawPicture(dc, QPoint(p - thumbWidth / 2, m_marginTop), picture, m_thumb.mask,
                    QRect(0, 0, thumbWidth, m_thumbHeight), m_thumbTransparent);
    }
    if (m_drawFocusRect && m_hasFocus && m_enabled) velkor::gdi::DrawFocusRectXor(dc, dc.rect());
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QImage buffer(size(), QImage::Format_RGB32);
    // An empty widget gives a null image, which cannot be painted on.
    if (buffer.isNull()) return;
    Render(buffer);
    QPainter(this).drawImage(0, 0, buffer);
}
