// Calls back each time a platform window is exposed (shown on the screen,
// or uncovered), as the exposure arrives, before the window handles it. It
// lives as a child of the window it watches and stops with it, or with the
// widget the callback is for. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QWindow;

class QtExposureWatch : public QObject {
public:
    // Owned by window; exposed is called while target lives.
    QtExposureWatch(QWindow* window, QWidget* target, std::function<void()> exposed);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    std::function<void()> m_exposed;
};
