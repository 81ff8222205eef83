// Calls back on a platform window's exposures.
#include "app/windows/QtExposureWatch.h"

#include <QEvent>
#include <QWindow>

#include <utility>

QtExposureWatch::QtExposureWatch(QWindow* window, QWidget* target, std::function<void()> exposed)
    : QObject(window), m_target(target), m_exposed(std::move(exposed))
{
    window->installEventFilter(this);
}

bool QtExposureWatch::eventFilter(QObject* watched, QEvent* event)
{
    // m_target turns null when the widget is destroyed, which silences the callback. The base
    // filter then returns false, so the window still gets its event.
    if (event->type() == QEvent::Expose && m_target && m_exposed) m_exposed();
    return QObject::eventFilter(watched, event);
}
