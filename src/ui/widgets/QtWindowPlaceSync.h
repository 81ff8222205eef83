// Keeps Qt's idea of where each top-level window stands in step with the
// window system. A window manager that frames a window (openbox does) may
// leave Qt believing it stands where the frame was made, at the screen's
// corner: Qt asks the X server where a window is when the server reports
// its size and place, and that question can come while the manager has put
// the window into its new frame but not yet moved the frame. Widgets stay
// right, but everything Qt maps through the window (mapToGlobal, where a
// menu or a dialog opens, a combo box's list) is then off by the window's
// place. So once a window is first shown, its place is asked for once
// more where Qt's window and its widget differ: the manager answers with
// the place in screen coordinates, which Qt takes as it stands.
//
// A window manager that refuses a move (one that keeps windows on the
// screen holds a window at an edge it was dragged past) may say nothing of
// it: Qt then keeps the place it asked for. A pointer event tells where the
// X server had the window when it made the event, and a window that gets
// one can have Qt take that place (TakeEventPlace).
//
// One object watches the whole application while it lives (an event filter
// on the application); the owner keeps it. UI thread only.
#pragma once

#include <QObject>
#include <QPoint>

class QEvent;
class QMouseEvent;
class QWidget;
class QWindow;

class QtWindowPlaceSync : public QObject {
public:
    explicit QtWindowPlaceSync(QObject* parent = nullptr);
    ~QtWindowPlaceSync() override;
    QtWindowPlaceSync(const QtWindowPlaceSync&) = delete;
    QtWindowPlaceSync& operator=(const QtWindowPlaceSync&) = delete;

    // The window's place as the X server had it when it made a pointer
    // event of the window: the pointer's screen place less its place in
    // the window (a press or a move that the window's own widget got).
    static QPoint EventPlace(const QMouseEvent& event);
    // Qt takes `onServer` as the top-level widget's place (its client
    // area's) where its idea (the widget's or its window's) lies more than
    // a pixel from it (a pixel for the rounding of a scaled screen). For
    // the place of a press, which no move of the program's own precedes
    // unanswered.
    static void TakeEventPlace(QWidget* window, QPoint onServer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's widget's place, asked for again where Qt's window holds
    // another one.
    static void Sync(QWindow* window);
};
