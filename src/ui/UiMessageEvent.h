// A window's private message to another window as a posted Qt event:
// message number and two values, as the receiver's handler expects them.
// Any thread may create and post one; the receiving window's thread
// handles it. The event owns nothing that the values may point to.
#pragma once

#include <QEvent>

#include <cstdint>

class UiMessageEvent : public QEvent {
public:
    // The one event type of these messages, registered on first use.
    static QEvent::Type Type()
    {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    UiMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam)
        : QEvent(Type()), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }

    uint32_t Message() const { return m_message; }
    intptr_t WParam() const { return m_wParam; }
    intptr_t LParam() const { return m_lParam; }

private:
    uint32_t m_message;
    intptr_t m_wParam;
    intptr_t m_lParam;
};
