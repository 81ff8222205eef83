#include "ui/widgets/CColorCStatic.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include "ui/logic/DisplayOwner.h"
#include "ui/widgets/GdiDraw.h"
#include "ui/logic/ShownPictureCounter.h"

CColorCStatic::CColorCStatic(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_picture.Resize(1, 1, 0xFF000000u);
    WatchWindow();
}

CColorCStatic::~CColorCStatic()
{
    if (m_watched) m_watched->removeEventFilter(this);
    if (qApp) qApp->removeEventFilter(this);
}

void CColorCStatic::SetFillColor(uint32_t colour)
{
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
    return m_fullScreenShared;
}

void CColorCStatic::Clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_picture.Fill(0xFF000000u);
    }
    QueueUpdate();
}

void CColorCStatic::Present(const velkor::Surface& surface, const velkor::VRect& src, const velkor::VRect& dst,
                            bool rotate180)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_picture.Present(surface, src, LocalRect(dst), rotate180);
    }
    m_pictureWaiting = true;
    QueueUpdate();
}

void CColorCStatic::PresentSurface(std::shared_ptr<const velkor::Surface> surface, const velkor::VRect& src,
                                   const velkor::VRect& dst, bool rotate180)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_picture.PresentSurface(std::move(surface), src, LocalRect(dst), rotate180);
    }
    m_pictureWaiting = true;
    QueueUpdate();
}

velkor::VRect CColorCStatic::LocalRect(const velkor::VRect& r) const
{
    // Screen coordinates to the picture's (m_mutex held).
    return {r.left - m_client.left, r.top - m_client.top, r.right - m_client.left, r.bottom - m_client.top};
}

bool CColorCStatic::KeepsSurface() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_picture.Kept() != nullptr;
}

void CColorCStatic::QueueUpdate()
{
    // One repaint request in flight at a time.
    if (m_updateQueued.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updateQueued = false;
            update();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- geometry

void CColorCStatic::StoreGeometry()
{
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QSize size = this->size();
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = s ? s->geometry().size() : QSize();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client = {origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()};
    m_screen = {screenSize.width(), screenSize.height()};
    m_fullScreenShared = m_fullScreen;
    if (QSize(m_picture.Width(), m_picture.Height()) != size && !size.isEmpty())
        m_picture.Resize(size.width(), size.height(), 0xFF000000u | velkor::gdi::ColorRefToRgb(m_fillColor));
}

void CColorCStatic::GeometryChanged()
{
    StoreGeometry();
    if (m_owner) m_owner->RedrawVideo();
}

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
    // Full screen gives way to a box or dialog of the program: a modal
    // window about to show (its show event comes before the window system
    // is asked to show it) opens over the main window, with the display
    // back in its place. A window manager keeps the stays-on-top display
    // above every window that does not name it its owner (openbox does),
    // and a box under it would leave the program looking frozen.
    if (m_fullScreen && event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* shown = static_cast<QWidget*>(watched);
        if (shown->isWindow() && shown->isModal()) ToggleFullScreen();
    }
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
    WatchWindow();
    GeometryChanged();
}

// ---------------------------------------------------------------- paint

void CColorCStatic::paintEvent(QPaintEvent* event)
{
    if (m_pictureWaiting.exchange(false)) ShownPictureCounter::PictureShown();
    QPainter p(this);
    const QRect area = event->rect();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each pixel is copied once: the kept surface where it lies, the
    // picture's image around it, the fill colour beyond the image.
    const QRect imageRect(0, 0, m_picture.Width(), m_picture.Height());
    if (!imageRect.contains(area)) p.fillRect(area, QColor(velkor::gdi::ColorRefToRgb(m_fillColor)));
    const QImage image(m_picture.Bits(), m_picture.Width(), m_picture.Height(), m_picture.Pitch(),
                       QImage::Format_RGB32);
    QRect kept;
    if (const velkor::Surface* surface = m_picture.Kept()) {
        const velkor::VRect& k = m_picture.KeptRect();
        kept = QRect(k.left, k.top, k.Width(), k.Height()) & area;
        if (!kept.isEmpty()) {
            const QImage bits(surface->Bits(), surface->Width(), surface->Height(), surface->Pitch(),
                              QImage::Format_RGB32);
            const QPoint from(m_picture.KeptSourceX() + kept.left() - k.left,
                              m_picture.KeptSourceY() + kept.top() - k.top);
            p.drawImage(kept.topLeft(), bits, QRect(from, kept.size()));
        }
    }
    const QRect rest = area & imageRect;
    if (kept.isEmpty()) {
        p.drawImage(rest.topLeft(), image, rest);
        return;
    }
    // The bands of the image above, below, left and right of the kept part.
    const QRect bands[] = {QRect(QPoint(rest.left(), rest.top()), QPoint(rest.right(), kept.top() - 1)),
                           QRect(QPoint(rest.left(), kept.bottom() + 1), QPoint(rest.right(), rest.bottom())),
                           QRect(QPoint(rest.left(), kept.top()), QPoint(kept.left() - 1, kept.bottom())),
                           QRect(QPoint(kept.right() + 1, kept.top()), QPoint(rest.right(), kept.bottom()))};
    for (const QRect& band : bands)
        if (band.isValid() && !band.isEmpty()) p.drawImage(band.topLeft(), image, band);
}

// ---------------------------------------------------------------- full screen

void CColorCStatic::ToggleFullScreen()
{
    if (!m_owner) return;
    if (!m_fullScreen) {
        m_savedParent = parentWidget();
        m_savedRect = geometry();
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect area = s ? s->geometry() : QRect(0, 0, 1280, 1024);
        // A window of the owner's window, not one of its own: the main
        // window runs modally, and the modality would block a window
        // outside it (no double click, no menu). A dialog's type, since
        // Qt tells the window system a window's owner (WM_TRANSIENT_FOR)
        // only for dialogs and their kin: the modal main window stands for
        // the whole application, and a window manager keeps it above every
        // window of the application but those that name it their owner.
        QWidget* top = m_savedParent ? m_savedParent->window() : nullptr;
        setParent(top, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(area);
        m_fullScreen = true;
        m_owner->SetFullScreenFlag(true);
        qApp->installEventFilter(this);
        showFullScreen();
        raise();
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    } else {
        qApp->removeEventFilter(this);
        setParent(m_savedParent, Qt::Widget);
        setGeometry(m_savedRect);
        m_fullScreen = false;
        m_owner->SetFullScreenFlag(false);
        show();
    }
    WatchWindow();
    GeometryChanged();
}

void CColorCStatic::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) ToggleFullScreen();
}

void CColorCStatic::keyPressEvent(QKeyEvent* event)
{
    if (m_fullScreen && event->key() == Qt::Key_Escape) {
        ToggleFullScreen();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- menu

std::unique_ptr<QMenu> CColorCStatic::CreateMenu()
{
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
        a->setData(item.id);
        a->setEnabled(item.enabled);
    }
    return menu;
}

// The display keeps its presses: passed up, a left press would reach the
// skinned window's drag, and its double click must stay the display's.
void CColorCStatic::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        event->accept();
        return;
    }
    std::unique_ptr<QMenu> menu = CreateMenu();
    if (!menu) return;
    QAction* chosen = menu->exec(mapToGlobal(event->position().toPoint()));
    if (chosen && m_owner) m_owner->OnDisplayCommand(chosen->data().toInt());
}
