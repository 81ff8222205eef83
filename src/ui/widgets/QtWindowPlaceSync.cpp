#include "ui/widgets/QtWindowPlaceSync.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Set on a window once its first exposure has been seen.
constexpr char kSynced[] = "velkorPlaceSynced";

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
