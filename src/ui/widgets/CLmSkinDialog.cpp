// Skin composition, rounded region, drag and view switch of the skinned
// dialog; see CLmSkinDialog.h.
#include "ui/widgets/CLmSkinDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "ui/widgets/QtWindowPlaceSync.h"
#include "ui/widgets/SkinArt.h"

namespace {

SkinViewSwitcher* g_viewSwitcher = nullptr;

SkinDragGesture::Point ToGesture(QPoint p) { return {p.x(), p.y()}; }

}  // namespace

CLmSkinDialog::CLmSkinDialog(QWidget* parent, int templateId) : QDialog(parent), m_templateId(templateId) {}

bool CLmSkinDialog::SetSkinBitmap(unsigned id)
{
    m_skin = velkor::skin::LoadSkinBackground(id);
    m_composed = QImage();
    update();
    return true;
}

void CLmSkinDialog::SetRoundCorners(int width, int height)
{
    m_ellipseWidth = width;
    m_ellipseHeight = height;
}

QImage CLmSkinDialog::ComposeSkin(const QImage& skin, QSize client, QRgb background)
{
    QImage work(client, QImage::Format_RGB32);
    work.fill(background);
    if (skin.isNull() || client.isEmpty()) return work;
    const int W = skin.width(), H = skin.height(), w2 = W / 2, h2 = H / 2;
    const int cw = client.width(), ch = client.height();
    struct Slice {
        QRect dst, src;
    };
    const Slice slices[] = {
        {{0, 0, w2, h2}, {0, 0, w2, h2}},
        {{cw - w2 - 1, 0, w2, h2}, {w2, 0, w2, h2}},
        {{0, ch - h2 - 1, w2, h2}, {0, h2, w2, h2}},
        {{cw - w2 - 1, ch - h2 - 1, w2, h2}, {w2, h2, w2, h2}},
        {{w2, ch - h2 - 1, cw - W, h2}, {w2, h2, W / 10, h2}},
        {{w2, 0, cw - W, h2}, {w2, 0, W / 10, h2}},
        {{0, h2, w2, ch - H}, {0, h2, w2, H / 10}},
        {{cw - w2 - 1, h2, w2, ch - H}, {w2, h2, w2, H / 10}},
    };
    QPainter p(&work);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Slice& s : slices) {
        if (s.dst.width() <= 0 || s.dst.height() <= 0 || s.src.width() <= 0 || s.src.height() <= 0) continue;
        p.drawImage(s.dst, skin, s.src);
    }
    return work;
}

QRegion CLmSkinDialog::RoundRectRegion(QSize size, QSize ellipse)
{
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return QRegion();
    const double rx = std::min(ellipse.width(), w) / 2.0, ry = std::min(ellipse.height(), h) / 2.0;
    if (rx < 1 || ry < 1) return QRegion(0, 0, w, h);
    QRegion region(0, int(std::ceil(ry)), w, h - 2 * int(std::ceil(ry)));
    // One row at a time through the corner ellipses.
    for (int y = 0; y < int(std::ceil(ry)); ++y) {
        const double dy = (ry - (y + 0.5)) / ry;
        const int inset = int(std::lround(rx - rx * std::sqrt(std::max(0.0, 1 - dy * dy))));
        region += QRect(inset, y, w - 2 * inset, 1);
        region += QRect(inset, h - 1 - y, w - 2 * inset, 1);
    }
    return region;
}

bool CLmSkinDialog::ViewSwitchAllowed(QSize screen) { return screen.width() > 1024 && screen.height() >= 768; }

void CLmSkinDialog::SetViewSwitcher(SkinViewSwitcher* switcher) { g_viewSwitcher = switcher; }

SkinViewSwitcher* CLmSkinDialog::ViewSwitcher() { return g_viewSwitcher; }

QSize CLmSkinDialog::ScreenSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

const QImage& CLmSkinDialog::Composed() const
{
    if (m_composed.size() != size()) m_composed = ComposeSkin(m_skin, size(), palette().color(QPalette::Window).rgb());
    return m_composed;
}

void CLmSkinDialog::PaintSkinBackground(QPainter& painter, const QRect& area) const
{
    if (m_skin.isNull()) {
        painter.fillRect(QRect(QPoint(0, 0), area.size()), palette().color(QPalette::Window));
        return;
    }
    painter.fillRect(QRect(QPoint(0, 0), area.size()), palette().color(QPalette::Window));
    painter.drawImage(QPoint(0, 0), Composed(), area);
}

void CLmSkinDialog::paintEvent(QPaintEvent* e)
{
    if (m_skin.isNull()) {
        QDialog::paintEvent(e);
        return;
    }
    QPainter(this).drawImage(0, 0, Composed());
}

void CLmSkinDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (m_skin.isNull()) return;
    m_composed = QImage();
    update();
    setMask(RoundRectRegion(size(), QSize(m_ellipseWidth, m_ellipseHeight)));
}

// A press only arms the drag: a window move started now would hand the
// pointer to the window manager, which would then take the second click of
// a double click. The drag starts from where the X server had the window at
// the press (as pos() counts it), not from the place the program last asked
// for, which a window manager may have refused.
void CLmSkinDialog::mousePressEvent(QMouseEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && m_drag && isWindow()) {
        const QPoint frame = pos() - geometry().topLeft();
        m_dragGesture.Press(ToGesture(e->globalPosition().toPoint()),
                            ToGesture(QtWindowPlaceSync::EventPlace(*e) + frame));
    }
    QDialog::mousePressEvent(e);
}

void CLmSkinDialog::mouseMoveEvent(QMouseEvent* e)
{
    QWindow* handle = windowHandle();
    const QPoint pointer = e->globalPosition().toPoint();
    // The window's place when the event was made, and as Qt has it now
    // (the one its system move starts from), both as pos() counts it.
    const QPoint frame = pos() - geometry().topLeft();
    const QPoint made = QtWindowPlaceSync::EventPlace(*e) + frame;
    const QPoint believed = (handle ? handle->geometry().topLeft() : geometry().topLeft()) + frame;
    const SkinDragGesture::Step step =
        m_dragGesture.Move(ToGesture(pointer), ToGesture(made), ToGesture(believed),
                           (e->buttons() & Qt::LeftButton) != 0, QApplication::startDragDistance());
    if (step == SkinDragGesture::Step::None) {
        QDialog::mouseMoveEvent(e);
        return;
    }
    if (step == SkinDragGesture::Step::HandToSystem) {
        m_dragGesture.SystemMoveStarted(handle != nullptr && handle->startSystemMove());
        if (!m_dragGesture.Following()) return;
    }
    const SkinDragGesture::Point at = m_dragGesture.WindowFor(ToGesture(pointer));
    move(at.x, at.y);
}

void CLmSkinDialog::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) m_dragGesture.Release();
    QDialog::mouseReleaseEvent(e);
}

// Not the base's handling, which would take the double click for a press
// and arm the drag again.
void CLmSkinDialog::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_dragGesture.DoubleClick();
    e->accept();
    if (e->button() == Qt::LeftButton && ViewSwitchAllowed(ScreenSize()) && g_viewSwitcher != nullptr)
        g_viewSwitcher->SwitchView();
}

void CLmSkinDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QWindow* handle = windowHandle();
    if (handle == m_watchedWindow) return;
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    if (handle) handle->installEventFilter(this);
}

// Every press of the window reaches its platform window before any widget:
// it ends an old gesture here, and the dialog's own press handling arms a
// new one only when the press comes to the dialog. A release or a double
// click ends it wherever it goes. A press also tells where the window
// stands: Qt takes that place where a window manager refused a move
// without a word, so that what the window places from its own place (a
// drag, a change of view, a menu) starts there.
bool CLmSkinDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_watchedWindow) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            m_dragGesture.PressElsewhere();
            QtWindowPlaceSync::TakeEventPlace(this, QtWindowPlaceSync::EventPlace(*static_cast<QMouseEvent*>(e)));
            break;
        case QEvent::MouseButtonRelease:
            m_dragGesture.Release();
            break;
        case QEvent::MouseButtonDblClick:
            m_dragGesture.DoubleClick();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}
