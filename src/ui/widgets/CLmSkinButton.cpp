// The skin button's state machine and drawing; see CLmSkinButton.h.
#include "ui/widgets/CLmSkinButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinArt.h"
#include "ui/widgets/SkinBackgroundSource.h"
#include "ui/widgets/WindowMessageEvent.h"

// Feeds mouse, key, focus and hover events to m_state and draws the strip picture that matches the
// result. Handlers repaint when m_state answers that something changed, and the QAbstractButton
// base still does the down state and the clicked signal. A check change that m_state reports as
// affecting the group is posted to the other members, each of which unchecks itself in event().
// Painting goes through an off-screen image that DrawItem fills in layers: picture, edge, focus
// rectangle, caption.
CLmSkinButton::CLmSkinButton(QWidget* parent, unsigned style) : QAbstractButton(parent)
{
    setCheckable(false);
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // notice hover.
    setMouseTracking(true);
    // paintEvent covers the whole widget, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    PreSubclassWindow(style);
}

void CLmSkinButton::PreSubclassWindow(unsigned style) { m_state.SetKind(KindFromStyle(style)); }

void CLmSkinButton::SetSkin(unsigned id, short drawMode, short edge, short margin, int mask)
{
    m_skin = velkor::skin::LoadSkinButtonBitmap(id);
    m_drawMode = std::clamp<short>(drawMode, 0, 2);
    m_edge = edge;
    m_margin = margin < 0 ? 0 : margin;
    m_mask = mask;
    // The mask is a fifth picture in the strip: 225 pixels give frames of 45 with the mask flag,
    // and 225 / 4 = 56 without it.
    m_frameWidth = m_skin.width() / (m_mask ? 5 : 4);
    m_frameHeight = m_skin.height();
    resize(m_frameWidth, m_frameHeight);
    updateGeometry();
    update();
}

void CLmSkinButton::GetFrameSize(int& width, int& height) const
{
    width = m_skin.width() / 4;
    height = m_skin.height();
}

QSize CLmSkinButton::sizeHint() const { return m_skin.isNull() ? QSize(45, 24) : QSize(m_frameWidth, m_frameHeight); }

void CLmSkinButton::SetCheck(int check)
{
    if (m_state.SetCheck(check)) PostUncheckAlongGroup();
    update();
}

// The skin buttons in the list share one group object. Its entries are guarded pointers, so a
// destroyed member turns null but keeps its place, and the indexes of the others stay right.
void CLmSkinButton::SetDialogGroup(const QList<QWidget*>& members)
{
    auto group = std::make_shared<QList<QPointer<QWidget>>>();
    for (QWidget* w : members) group->append(QPointer<QWidget>(w));
    for (QWidget* w : members)
        if (auto* b = qobject_cast<CLmSkinButton*>(w)) b->m_group = group;
}

void CLmSkinButton::PostUncheckAlongGroup()
{
    if (!m_group || parentWidget() == nullptr) return;
    const int self = int(m_group->indexOf(QPointer<QWidget>(this)));
    for (int i : SkinButtonState::UncheckOrder(self, int(m_group->size()))) {
        // Null for a member destroyed since the group was made.
        QWidget* w = m_group->at(i).data();
        // Posted, not sent: the members uncheck after the current handler has returned to the
        // event loop. Qt owns the event from here on.
        if (w != nullptr && w != this) QCoreApplication::postEvent(w, new WindowMessageEvent(WM_SKIN_UNCHECK, 0, 0));
    }
}

int CLmSkinButton::CurrentFrame() const { return m_state.Frame(!isEnabled(), isDown()); }

bool CLmSkinButton::event(QEvent* e)
{
    if (e->type() == WindowMessageEvent::TypeOf(WM_SKIN_UNCHECK)) {
        if (m_state.Uncheck()) update();
        return true;
    }
    return QAbstractButton::event(e);
}

void CLmSkinButton::paintEvent(QPaintEvent*)
{
    QImage dc(size(), QImage::Format_RGB32);
    if (m_mask) {
        // A masked frame is combined with what the image already holds, so the parent's background
        // has to be there before DrawItem runs.
        velkor::PaintParentBackground(this, dc);
    } else {
        dc.fill(palette().color(QPalette::Button));
    }
    DrawItem(dc);
    QPainter(this).drawImage(0, 0, dc);
}

void CLmSkinButton::DrawFrame(QImage& dc, int n, const QRect& item, int)
{
    if (m_skin.isNull() || m_frameWidth <= 0) return;
    const QRect source(n * m_frameWidth, 0, m_frameWidth, m_frameHeight);
    if (!m_mask) {
        velkor::gdi::BlitCopy(dc, item.topLeft(), m_skin, source);
        return;
    }
    // Picture xor background, and mask, xor picture: the picture where the
    // mask is black, the background where it is white.
    QImage work = dc.copy(QRect(item.topLeft(), QSize(m_frameWidth, m_frameHeight)));
    // For one byte with background F0 and picture 3C, the first xor gives CC. A mask of FF keeps
    // CC, and the last xor returns F0, the background; a mask of 00 leaves 0, and the last xor
    // gives 3C, the picture.
    velkor::gdi::BlitXor(work, QPoint(0, 0), m_skin, source);
    velkor::gdi::BlitAnd(work, QPoint(0, 0), m_skin, QRect(4 * m_frameWidth, 0, m_frameWidth, m_frameHeight));
    velkor::gdi::BlitXor(work, QPoint(0, 0), m_skin, source);
    velkor::gdi::BlitCopy(dc, item.topLeft(), work, work.rect());
}

void CLmSkinButton::DrawEdge(QImage& dc, bool sunken) const
{
    const QPalette& pal = palette();
    const QColor light = pal.color(QPalette::Light), mid = pal.color(QPalette::Midlight);
    const QColor dark = pal.color(QPalette::Shadow), shadow = pal.color(QPalette::Dark);
    QPainter p(&dc);
    const QRect r = dc.rect();
    // The bottom and right lines are drawn last, so the bottom-left and top-right corners take
    // their colour.
    auto frame = [&](const QRect& q, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    };
    if (sunken) {
        frame(r, shadow, light);
        frame(r.adjusted(1, 1, -1, -1), dark, mid);
    } else {
        frame(r, mid, dark);
        frame(r.adjusted(1, 1, -1, -1), light, shadow);
    }
}

void CLmSkinButton::DrawItem(QImage& dc)
{
    const QRect item = dc.rect();
    // With a margin of 3 the caption loses 5 pixels on each side, so a button 45 wide leaves it
    // 35.
    QRect caption = item.adjusted(m_margin + 2, 0, -(m_margin + 2), 0);
    const QString text = this->text();
    const int align = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    // Tested first and left by return, so a disabled button shows picture 3 even when checked, and
    // gets no focus rectangle.
    if (!isEnabled()) {
        DrawFrame(dc, 3, item, m_drawMode);
        if (m_edge) DrawEdge(dc, false);
        if (!text.isEmpty()) {
            QPainter p(&dc);
            p.setFont(font());
            // The light copy goes down first and the grey text lands one pixel up and left of it,
            // which gives the etched look.
            p.setPen(palette().color(QPalette::Light));
            p.drawText(caption, align, text);
            p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
            p.drawText(caption.translated(-1, -1), align, text);
        }
        return;
    }
    if (isDown() || m_state.Checked()) {
        DrawFrame(dc, 2, item, m_drawMode);
        // The caption moves with the pressed picture; a checked button keeps this shift while it
        // stays checked.
        caption.translate(2, 1);
        if (m_edge) DrawEdge(dc, true);
    } else {
        DrawFrame(dc, m_state.Hover() ? 1 : 0, item, m_drawMode);
        if (m_edge) DrawEdge(dc, false);
    }
    // A margin of 0 also turns the focus rectangle off.
    if (hasFocus() && m_margin > 0)
        velkor::gdi::DrawFocusRectXor(dc, item.adjusted(m_margin, m_margin, -m_margin, -m_margin));
    if (!text.isEmpty()) {
        QPainter p(&dc);
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(caption, align, text);
    }
}

void CLmSkinButton::ActAsReleasedOver()
{
    // A push button has no check state to change; its click comes from the base class alone.
    if (m_state.Kind() == KIND_PUSH) return;
    if (m_state.ActAsReleasedOver()) PostUncheckAlongGroup();
    update();
}

void CLmSkinButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_state.Press()) update();
    QAbstractButton::mousePressEvent(e);
    // Asked after the base call, because it is the base that sets the down state when it accepts
    // the press.
    if (e->button() == Qt::LeftButton && isDown()) m_state.PressTaken();
}

void CLmSkinButton::mouseMoveEvent(QMouseEvent* e)
{
    if (m_state.MouseDown()) {
        // Qt's press tracking shows the button pressed exactly while the
        // pointer is over it.
        QAbstractButton::mouseMoveEvent(e);
        return;
    }
    if (rect().contains(e->position().toPoint()) && m_state.PointerOver()) update();
    // A press that ended with the focus no longer tracks the pointer.
    e->ignore();
}

void CLmSkinButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Read before Release() below ends the press in m_state.
        const bool over = m_state.MouseDown() && hitButton(e->position().toPoint());
        // The check state changes before the base class emits clicked, so a slot that calls
        // GetCheck() sees the new value.
        if (over) ActAsReleasedOver();
        const bool wasDown = m_state.Release();
        // When m_state no longer holds a press but Qt still shows the button down, raising it here
        // keeps the base release from making a click.
        if (!wasDown && isDown()) setDown(false);
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void CLmSkinButton::keyPressEvent(QKeyEvent* e)
{
    // Acts on the key press, ahead of the clicked signal that the base emits on key release.
    // Repeats are skipped, or a held Space would keep toggling a check button.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) ActAsReleasedOver();
    QAbstractButton::keyPressEvent(e);
}

void CLmSkinButton::focusOutEvent(QFocusEvent* e)
{
    // Raising the button drops the pending press, so a later release makes no click.
    if (m_state.FocusLost()) setDown(false);
    QAbstractButton::focusOutEvent(e);
}

void CLmSkinButton::enterEvent(QEnterEvent* e)
{
    // Move events report the pointer as well; the repaint depends on the answer, so the two paths
    // do not each force one.
    if (m_state.PointerOver()) update();
    QAbstractButton::enterEvent(e);
}

void CLmSkinButton::leaveEvent(QEvent* e)
{
    if (m_state.Leave()) update();
    QAbstractButton::leaveEvent(e);
}
