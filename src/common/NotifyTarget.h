// Where the engine and the card tools post their reports: a window of the UI,
// or a queue in tests. PostNotify may be called from any thread and never
// blocks on the receiver.
#pragma once

#include <cstdint>

class NotifyTarget {
public:
    virtual ~NotifyTarget() = default;
    virtual void PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
