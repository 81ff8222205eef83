#include "ui/widgets/CentredMessageBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

#include "ui/widgets/QtXWindowFrame.h"

void CentredMessageBox::showEvent(QShowEvent* event)
{
    // The box has its final size once its own handler has run, and the
    // native window is not mapped yet: the place set here is where it opens.
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    // A window not on the screen yet (the main window during its set-up,
    // which then opens centred) leaves the box at the screen's centre.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const bool onScreen = owner && owner->isVisible() && owner->windowHandle() && owner->windowHandle()->isExposed();
    QWidget* over = onScreen ? owner : nullptr;
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    QRect placed(QPoint(0, 0), frameGeometry().size());
    // The window where the X server has it: Qt's copy of a window the
    // manager has just framed may still hold the place it had inside a
    // frame the manager had not yet moved.
    QRect under = area;
    if (over) {
        under = QtXWindowFrame::FrameOnServer(over);
        if (!under.isValid()) under = over->frameGeometry();
    }
    placed.moveCenter(under.center());
    const int x = std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width()));
    const int y = std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height()));
    move(x, y);
}
