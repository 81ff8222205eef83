// The layout's window calls on Qt widgets.
#include "app/windows/QtLayoutGeometry.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QVariant>
#include <QWindow>

#include "app/windows/QtExposureWatch.h"
#include "ui/widgets/SkinArt.h"

namespace {

// The place last asked for a top-level window (a FloatingFrame), kept so
// that a window shown for the first time (only then does it know its frame)
// can be put there again.
constexpr char kPlaceProperty[] = "velkorLayoutPlace";
// Set on a floated window whose platform window was made before its first
// show (to name its owner), until that show.
constexpr char kUnshownProperty[] = "velkorLayoutUnshown";
// The frame widths a top-level window was last placed for (left, top,
// right and bottom as a rectangle's x, y, width and height).
constexpr char kPlacedFrameProperty[] = "velkorLayoutPlacedFrame";
// Set on a top-level window's platform window once its framing is watched.
constexpr char kFramingWatchedProperty[] = "velkorLayoutFramingWatched";

// The window system's frame around a top-level window; none is known
// before its platform window exists.
QMargins KnownFrame(const QWidget* widget)
{
    const QWindow* window = widget->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

// Qt answers negative widths for a frame it measured before the framing
// ended.
bool IsMeasured(const QMargins& m) { return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0; }

LayoutMargins ToLayoutMargins(const QMargins& m)
{
    return IsMeasured(m) ? LayoutMargins{m.left(), m.top(), m.right(), m.bottom()} : LayoutMargins{};
}

// A rectangle of the layout as a widget's geometry, never of negative size.
QRect ToGeometry(const LayoutRect& r) { return QRect(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0)); }

QRect FrameRect(const QWidget* widget) { return widget->geometry().marginsAdded(KnownFrame(widget)); }

// The client rectangle of a place, for the window's frame as it is known
// now, which is remembered as the one the window is placed for.
QRect ClientInFrame(QWidget* widget, const FloatingFrame& place)
{
    const QMargins m = KnownFrame(widget);
    widget->setProperty(kPlacedFrameProperty, QRect(m.left(), m.top(), m.right(), m.bottom()));
    return ToGeometry(place.ClientRect(ToLayoutMargins(m)));
}

// The window goes to the place last asked for again when it has another
// frame than the one it was placed for (Qt answers none before a window
// manager has framed the window). A move of the window by its user leaves
// its frame and so the window as they are.
void PlaceInKnownFrame(QWidget* widget)
{
    const QVariant place = widget->property(kPlaceProperty);
    if (!widget->isWindow() || !place.isValid()) return;
    const QMargins m = KnownFrame(widget);
    if (m.isNull() || !IsMeasured(m)) return;
    if (widget->property(kPlacedFrameProperty).toRect() == QRect(m.left(), m.top(), m.right(), m.bottom())) return;
    widget->setGeometry(ClientInFrame(widget, place.value<FloatingFrame>()));
}

// Places the window in its known frame once the events now queued are
// handled.
void PlaceInKnownFrameLater(QWidget* widget)
{
    QMetaObject::invokeMethod(
        widget, [widget] { PlaceInKnownFrame(widget); }, Qt::QueuedConnection);
}

// A window manager frames a window after it is shown, before it shows it:
// from then on (a move of the client area into the frame, or the window's
// exposure, tells) the frame is known, and the window is placed again, so
// that its frame lies where the layout asked. A manager that keeps the
// client area where it was asked puts the frame around it without a move.
void WatchFraming(QWidget* widget)
{
    QWindow* window = widget->windowHandle();
    if (!window || window->property(kFramingWatchedProperty).toBool()) return;
    window->setProperty(kFramingWatchedProperty, true);
    const auto again = [widget] { PlaceInKnownFrameLater(widget); };
    QObject::connect(window, &QWindow::xChanged, widget, again);
    QObject::connect(window, &QWindow::yChanged, widget, again);
    new QtExposureWatch(window, widget, again);
}

// Before a widget changes windows: the focus it or a child took in the window
// it leaves (a click sets it all the way up, active or not) must not stay
// behind, or that window's focus child outlives a child the widget drops.
void ReleaseFocus(QWidget* widget)
{
    if (QWidget* focus = widget->focusWidget()) focus->clearFocus();
    QWidget* window = widget->window();
    if (QWidget* focus = window ? window->focusWidget() : nullptr; focus && widget->isAncestorOf(focus))
        focus->clearFocus();
}

}  // namespace

LayoutRect QtLayoutGeometry::ScreenRect(const QWidget* widget)
{
    if (!widget) return LayoutRect{};
    if (widget->isWindow()) {
        const QRect f = FrameRect(widget);
        return LayoutRect::FromXYWH(f.x(), f.y(), f.width(), f.height());
    }
    const QPoint p = widget->mapToGlobal(QPoint(0, 0));
    return LayoutRect::FromXYWH(p.x(), p.y(), widget->width(), widget->height());
}

void QtLayoutGeometry::Move(QWidget* widget, const LayoutRect& rect, bool repaint)
{
    MoveFloating(widget, FloatingFrame::Exactly(rect), repaint);
}

void QtLayoutGeometry::MoveFloating(QWidget* widget, const FloatingFrame& place, bool repaint)
{
    if (!widget) return;
    if (widget->isWindow()) {
        // The frame goes where the place says; the client area inside.
        widget->setProperty(kPlaceProperty, QVariant::fromValue(place));
        widget->setGeometry(ClientInFrame(widget, place));
    } else {
        widget->setGeometry(ToGeometry(place.FrameRect(LayoutMargins{})));
    }
    if (repaint) widget->update();
}

LayoutMargins QtLayoutGeometry::FrameMargins(const QWidget* widget)
{
    return widget && widget->isWindow() ? ToLayoutMargins(KnownFrame(widget)) : LayoutMargins{};
}

void QtLayoutGeometry::Show(QWidget* widget, bool show)
{
    if (!widget) return;
    const bool firstShow =
        show && widget->isWindow() && (!widget->windowHandle() || widget->property(kUnshownProperty).toBool());
    widget->setVisible(show);
    if (show && widget->isWindow()) WatchFraming(widget);
    if (!firstShow) return;
    widget->setProperty(kUnshownProperty, QVariant());
    const QVariant place = widget->property(kPlaceProperty);
    if (!place.isValid()) return;
    widget->setGeometry(ClientInFrame(widget, place.value<FloatingFrame>()));
}

bool QtLayoutGeometry::HasThickFrame(const QWidget* widget)
{
    return widget && widget->isWindow() && !(widget->windowFlags() & Qt::FramelessWindowHint);
}

void QtLayoutGeometry::RemoveFrame(QWidget* widget)
{
    if (!widget || !widget->isWindow()) return;
    const bool visible = widget->isVisible();
    widget->setWindowFlag(Qt::FramelessWindowHint, true);
    if (visible) widget->show();
}

void QtLayoutGeometry::MakeChild(QWidget* widget, QWidget* parent)
{
    if (!widget) return;
    widget->setProperty(kPlaceProperty, QVariant());
    widget->setProperty(kPlacedFrameProperty, QVariant());
    widget->setProperty(kUnshownProperty, QVariant());
    ReleaseFocus(widget);
    // A child has no owner of its own; its platform window goes with the
    // reparenting.
    if (QWindow* window = widget->windowHandle()) window->setTransientParent(nullptr);
    widget->setParent(parent, Qt::Widget);
}

void QtLayoutGeometry::MakePopup(QWidget* widget, QWidget* owner)
{
    if (!widget) return;
    ReleaseFocus(widget);
    // A dialog's type: Qt's X11 side tells the window system a window's
    // owner (WM_TRANSIENT_FOR) only for dialogs and their kin.
    widget->setParent(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Updates held on the window it leaves (the layout holds them during a
    // pass) stay held on a window of its own, which would then never paint.
    if (!widget->testAttribute(Qt::WA_ForceUpdatesDisabled)) widget->setUpdatesEnabled(true);
    // No widget parent, but the window system learns whose window it is
    // before it maps, so that a window manager keeps it above its owner (a
    // modal owner included).
    QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
    if (!ownerWindow) return;
    const bool made = widget->windowHandle() != nullptr;
    // winId() makes the platform window, and marks the widget native, which
    // would keep a platform window of its own once it docks again.
    const bool native = widget->testAttribute(Qt::WA_NativeWindow);
    widget->winId();
    if (!native) widget->setAttribute(Qt::WA_NativeWindow, false);
    if (QWindow* window = widget->windowHandle()) {
        window->setTransientParent(ownerWindow);
        if (!made) widget->setProperty(kUnshownProperty, true);
    }
}

LayoutSize QtLayoutGeometry::PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return LayoutSize{};
    const QRect g = screen->geometry();
    return LayoutSize{g.width(), g.height()};
}

LayoutRect QtLayoutGeometry::PrimaryAvailableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return LayoutRect{};
    const QRect a = screen->availableGeometry();
    return LayoutRect::FromXYWH(a.x(), a.y(), a.width(), a.height());
}

LayoutSize QtLayoutGeometry::SkinBitmapSize(unsigned bitmapId)
{
    const QImage image = velkor::skin::LoadSkinButtonBitmap(bitmapId);
    return LayoutSize{image.width(), image.height()};
}
