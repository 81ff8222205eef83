// The private window messages of the widgets as posted Qt events: a
// message number with its two arguments (the control id or 0, and the
// position or 0). A widget posts one to its parent or to a sibling with
// QCoreApplication::postEvent, which takes ownership of the event; the
// receiver tests event->type() against TypeOf(message).
//
// Posting is thread-safe; the events are delivered on the receiver's
// thread (the UI thread).
#pragma once

#include <QEvent>
#include <QtGlobal>

// The skin button's sibling un-check (posted along the dialog group).
constexpr unsigned WM_SKIN_UNCHECK = 0x500;
// The bitmap slider's reports to its parent: the thumb is being dragged,
// and the button was released or a key moved the thumb.
constexpr unsigned WM_SLIDER_MOVING = 10449;
constexpr unsigned WM_SLIDER_MOVED = 10450;

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(unsigned message, quintptr wParam, qintptr lParam)
        : QEvent(TypeOf(message)), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }

    // The event type that carries `message` (QEvent::User + message).
    static QEvent::Type TypeOf(unsigned message) { return QEvent::Type(QEvent::User + int(message)); }

    unsigned Message() const { return m_message; }
    quintptr WParam() const { return m_wParam; }
    qintptr LParam() const { return m_lParam; }

private:
    unsigned m_message;
    quintptr m_wParam;
    qintptr m_lParam;
};
