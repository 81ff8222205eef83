// The ToolBox's hand-off to the UI thread over Qt's event queue: calls are
// queued (or blocking queued) invocations on an object of the UI thread, the
// end messages posted events to it, all through the one queue of that
// object, so their order is kept. Constructed on the UI thread; a Call made
// on the UI thread itself runs at once.
#pragma once

#include <QObject>

#include "ui/logic/ToolBoxHandOff.h"

class QtToolBoxHandOff : public QObject, public ToolBoxHandOff {
    Q_OBJECT
public:
    explicit QtToolBoxHandOff(QObject* parent = nullptr);

    void Post(std::function<void()> call) override;
    void Call(const std::function<void()>& call) override;
    void PostMessage(uint32_t message, uintptr_t wParam) override;
    void SetMessageHandler(MessageHandler handler) override;

    // The event type of the posted end messages.
    static int MessageEventType();

protected:
    bool event(QEvent* event) override;

private:
    MessageHandler m_handler;
};
