// How the ToolBox's workers reach the UI thread. Post queues a call; Call
// runs one there and returns after it ran (the worker waits, e.g. for a
// message box); PostMessage queues the worker's end message to the ToolBox.
// All three keep their order: what a worker posts or calls runs in the
// order it was handed over. Any thread may use them.
#pragma once

#include <cstdint>
#include <functional>

class ToolBoxHandOff {
public:
    using MessageHandler = std::function<void(uint32_t message, uintptr_t wParam)>;

    virtual ~ToolBoxHandOff() = default;
    virtual void Post(std::function<void()> call) = 0;
    virtual void Call(const std::function<void()>& call) = 0;
    virtual void PostMessage(uint32_t message, uintptr_t wParam) = 0;
    // Where PostMessage's messages arrive, on the UI thread.
    virtual void SetMessageHandler(MessageHandler handler) = 0;
};
