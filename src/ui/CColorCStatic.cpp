/*
 * Shows video pictures in a widget while letting them be delivered from another thread. Present
 * and Clear draw into a back buffer under the mutex and queue a repaint, and paintEvent copies
 * that buffer to the screen under the same mutex. The presenter's questions about position and
 * size are answered from copies that StoreGeometry makes, not from Qt. Moves, resizes and full
 * screen changes renew those copies first and then ask the owner to draw the picture again.
 */
#include "ui/CColorCStatic.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "ui/DisplayOwner.h"
#include "ui/GdiDraw.h"
#include "ui/ShownPictureCounter.h"

CColorCStatic::CColorCStatic(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // A single black pixel, so that Clear and Present have a valid buffer before the widget first
    // gets a size.
    m_back = QImage(QSize(1, 1), QImage::Format_RGB32);
    m_back.fill(Qt::black);
    WatchWindow();
}

CColorCStatic::~CColorCStatic()
{
    if (m_watched) m_watched->removeEventFilter(this);
}

void CColorCStatic::SetFillColor(uint32_t colour)
{
    // A back buffer that already exists keeps its content. The colour shows where the buffer does
    // not reach, and fills buffers made later.
    m_fillColor = colour;
    update();
}

// ---------------------------------------------------------------- presenter

velkor::VRect CColorCStatic::ClientRectOnScreen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_client;
}

velkor::VSize CColorCStatic::ScreenSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_screen;
}

bool CColorCStatic::IsFullScreen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy made by StoreGeometry; m_fullScreen itself is used without the lock by the widget's
    // own event code.
    return m_fullScreenShared;
}

void CColorCStatic::Clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_back.fill(Qt::black);
    }
    QueueUpdate();
}

void CColorCStatic::Present(const velkor::Surface& surface, const velkor::VRect& src, const velkor::VRect& dst,
                            bool rotate180)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Screen coordinates to the back buffer's.
        const velkor::VRect local{dst.left - m_client.left, dst.top - m_client.top, dst.right - m_client.left,
                                  dst.bottom - m_client.top};
        velkor::StretchToBgra(surface, src, local, rotate180, m_back.bits(), m_back.width(), m_back.height(),
                              int(m_back.bytesPerLine()));
    }
    // Set once the picture is in the buffer and before the repaint is queued, so the paint that
    // follows can count it.
    m_pictureWaiting = true;
    QueueUpdate();
}

void CColorCStatic::QueueUpdate()
{
    // One repaint request in flight at a time.
    if (m_updateQueued.exchange(true)) return;
    // update() may be called only in the widget's own thread, so the call is sent through that
    // thread's event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before update(), so a picture arriving from now on queues a request of its
            // own and cannot be missed.
            m_updateQueued = false;
            update();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- geometry

void CColorCStatic::StoreGeometry()
{
    // Qt is asked before the lock is taken, which keeps the time under the mutex short.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QSize size = this->size();
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = s ? s->geometry().size() : QSize();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Right and bottom lie just outside the widget: left 100 and width 720 give right 820.
    m_client = {origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()};
    m_screen = {screenSize.width(), screenSize.height()};
    m_fullScreenShared = m_fullScreen;
    // An empty size keeps the old buffer, so m_back does not become a null image. A new buffer
    // starts without the picture, which is why GeometryChanged asks for it again.
    if (m_back.size() != size && !size.isEmpty()) {
        m_back = QImage(size, QImage::Format_RGB32);
        m_back.fill(velkor::gdi::ColorRefToRgb(m_fillColor));
    }
}

void CColorCStatic::GeometryChanged()
{
    // Stored first, so that the redraw aims at the new place. The mutex is free again when this
    // returns, so the owner may call Present from RedrawVideo without a deadlock.
    StoreGeometry();
    if (m_owner) m_owner->RedrawVideo();
}

// A child widget gets no move event when its top-level window moves, though its place on the
// screen changes. So the window is watched through an event filter, which moves along when the
// widget comes under another window. A widget that is its own window needs none.
void CColorCStatic::WatchWindow()
{
    QWidget* top = window();
    if (top == m_watched) return;
    if (m_watched) m_watched->removeEventFilter(this);
    m_watched = top != this ? top : nullptr;
    if (m_watched) m_watched->installEventFilter(this);
}

bool CColorCStatic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) GeometryChanged();
    // The event is only observed; the window still handles it.
    return QWidget::eventFilter(watched, event);
}

bool CColorCStatic::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) WatchWindow();
    return QWidget::event(event);
}

void CColorCStatic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    GeometryChanged();
}

void CColorCStatic::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    GeometryChanged();
}

void CColorCStatic::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The top-level window may have changed while the widget was hidden.
    WatchWindow();
    GeometryChanged();
}

// ---------------------------------------------------------------- paint

void CColorCStatic::paintEvent(QPaintEvent* event)
{
    // Several pictures drawn between two paints count as one, since only the last state of the
    // buffer is seen.
    if (m_pictureWaiting.exchange(false)) ShownPictureCounter::PictureShown();
    QPainter p(this);
    // Filled first because the buffer can be smaller than the widget.
    p.fillRect(event->rect(), QColor(velkor::gdi::ColorRefToRgb(m_fillColor)));
    std::lock_guard<std::mutex> lock(m_mutex);
    p.drawImage(event->rect().topLeft(), m_back, event->rect());
}

// ---------------------------------------------------------------- full screen

void CColorCStatic::ToggleFullScreen()
{
    if (!m_owner) return;
    if (!m_fullScreen) {
        // Parent and geometry are saved before setParent, which changes both. The geometry is
        // relative to that parent, so on the way back it is applied after the parent is restored.
        m_savedParent = parentWidget();
        m_savedRect = geometry();
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect area = s ? s->geometry() : QRect(0, 0, 1280, 1024);
        // setParent hides the widget, so both branches have to show it again.
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(area);
        // Set before the widget is shown, so that the events this causes already store the new
        // state.
        m_fullScreen = true;
        m_owner->SetFullScreenFlag(true);
        showFullScreen();
        raise();
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    } else {
        setParent(m_savedParent, Qt::Widget);
        setGeometry(m_savedRect);
        m_fullScreen = false;
        m_owner->SetFullScreenFlag(false);
        show();
    }
    // Changing the parent gives the widget another top-level window, so the filter is moved before
    // the final geometry is stored.
    WatchWindow();
    GeometryChanged();
}

void CColorCStatic::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) ToggleFullScreen();
}

void CColorCStatic::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken only in full screen; otherwise it goes on like any other key.
    if (m_fullScreen && event->key() == Qt::Key_Escape) {
        ToggleFullScreen();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- menu

std::unique_ptr<QMenu> CColorCStatic::CreateMenu()
{
    // Without an owner there is no state to build from, and the caller shows no menu.
    if (!m_owner) return nullptr;
    DisplayMenuModel::Input in;
    in.controlState = m_owner->ControlState();
    in.paused = m_owner->IsPaused();
    in.speedIndex = m_owner->SpeedIndex();
    in.keepRatio = m_owner->KeepRatio();
    in.fullScreen = m_fullScreen;
    auto menu = std::make_unique<QMenu>(this);
    for (const DisplayMenuModel::Item& item : m_menuModel.RightClick(in)) {
        QAction* a = menu->addAction(QString::fromStdString(item.text));
        // The command number travels with the action and is read back in mousePressEvent.
        a->setData(item.id);
        a->setEnabled(item.enabled);
    }
    return menu;
}

void CColorCStatic::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    std::unique_ptr<QMenu> menu = CreateMenu();
    if (!menu) return;
    QAction* chosen = menu->exec(mapToGlobal(event->position().toPoint()));
    // exec runs an event loop of its own, so the owner is tested again, and a dismissed menu gives
    // a null action. The action belongs to the menu, which must live until its data is read.
    if (chosen && m_owner) m_owner->OnDisplayCommand(chosen->data().toInt());
}
