/*
 * Carries work from any thread to the thread this object lives in, by way of its Qt event queue.
 * Post returns at once, Call waits for the result, and PostMessage wraps two numbers in an event
 * that event() unpacks for the handler.
 */
#include "ui/widgets/QtToolBoxHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace {

class ToolBoxMessageEvent : public QEvent {
public:
    ToolBoxMessageEvent(uint32_t message, uintptr_t wParam)
        : QEvent(static_cast<QEvent::Type>(QtToolBoxHandOff::MessageEventType())), m_message(message), m_wParam(wParam)
    {
    }
    uint32_t m_message;
    uintptr_t m_wParam;
};

}  // namespace

QtToolBoxHandOff::QtToolBoxHandOff(QObject* parent) : QObject(parent) {}

int QtToolBoxHandOff::MessageEventType()
{
    // Each registration yields a new number, so it is done once and kept.
    static const int type = QEvent::registerEventType();
    return type;
}

void QtToolBoxHandOff::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void QtToolBoxHandOff::Call(const std::function<void()>& call)
{
    // A blocking queued call to one's own thread would wait for itself forever.
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void QtToolBoxHandOff::PostMessage(uint32_t message, uintptr_t wParam)
{
    // The event queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new ToolBoxMessageEvent(message, wParam));
}

void QtToolBoxHandOff::SetMessageHandler(MessageHandler handler) { m_handler = std::move(handler); }

bool QtToolBoxHandOff::event(QEvent* event)
{
    if (event->type() == MessageEventType()) {
        const auto* message = static_cast<ToolBoxMessageEvent*>(event);
        // Without a handler the message is dropped, not kept for later.
        if (m_handler) m_handler(message->m_message, message->m_wParam);
        return true;
    }
    return QObject::event(event);
}
