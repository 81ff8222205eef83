/*
 * Watches every event of the application for a top-level window's first exposure and, once that
 * event has been handled, gives the native window its widget's geometry again if their positions
 * differ. Apart from that, the place read from a mouse event can be forced on both the widget and
 * its native window.
 */
#include "ui/widgets/QtWindowPlaceSync.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace {

// Set on a window once its first exposure has been seen.
constexpr char kSynced[] = "velkorPlaceSynced";

bool WithinAPixel(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }

}  // namespace

QtWindowPlaceSync::QtWindowPlaceSync(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

QtWindowPlaceSync::~QtWindowPlaceSync()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool QtWindowPlaceSync::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Expose || !watched->isWindowType()) return false;
    auto* window = static_cast<QWindow*>(watched);
    if (!window->isTopLevel() || !window->isExposed() || window->property(kSynced).toBool()) return false;
    window->setProperty(kSynced, true);
    // After the exposure has been handled: the window is framed by then.
    QPointer<QWindow> later(window);
    QMetaObject::invokeMethod(
        this,
        [later] {
            // The call is queued, so the window may be gone by the time it runs; the QPointer is
            // null then.
            if (later) Sync(later);
        },
        Qt::QueuedConnection);
    return false;
}

void QtWindowPlaceSync::Sync(QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() != window) continue;
        const QRect place = widget->geometry();
        if (widget->isVisible() && place.topLeft() != window->position()) window->setGeometry(place);
        return;
    }
}

QPoint QtWindowPlaceSync::EventPlace(const QMouseEvent& event)
{
    // A press at (310, 220) on the screen and (10, 20) in the window gives (300, 200).
    return (event.globalPosition() - event.position()).toPoint();
}

void QtWindowPlaceSync::TakeEventPlace(QWidget* window, QPoint onServer)
{
    if (window == nullptr || !window->isWindow() || !window->isVisible()) return;
    if (!WithinAPixel(window->geometry().topLeft(), onServer))
        window->setGeometry(QRect(onServer, window->geometry().size()));
    // The native window is compared on its own, since it can be off while the widget is right.
    QWindow* handle = window->windowHandle();
    if (handle != nullptr && !WithinAPixel(handle->position(), onServer))
        handle->setGeometry(QRect(onServer, handle->size()));
}
