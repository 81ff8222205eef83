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
// One object watches the whole application while it lives (an event filter
// on the application); the owner keeps it. UI thread only.
#pragma once

#include <QObject>

class QEvent;
class QWindow;

class QtWindowPlaceSync : public QObject {
public:
    explicit QtWindowPlaceSync(QObject* parent = nullptr);
    ~QtWindowPlaceSync() override;
    QtWindowPlaceSync(const QtWindowPlaceSync&) = delete;
    QtWindowPlaceSync& operator=(const QtWindowPlaceSync&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's widget's place, asked for again where Qt's window holds
    // another one.
    static void Sync(QWindow* window);
};
