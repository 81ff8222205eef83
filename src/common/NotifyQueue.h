// A NotifyTarget that keeps the posted messages in order, for headless use
// and tests.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "common/NotifyTarget.h"

struct NotifyMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class NotifyQueue : public NotifyTarget {
public:
    void PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Takes the oldest message, waiting up to timeoutMs for one.
    std::optional<NotifyMessage> Take(unsigned timeoutMs = 0);
    // Takes messages until one with the given id arrives (the others are
    // dropped); nullopt when none came within timeoutMs.
    std::optional<NotifyMessage> WaitFor(uint32_t message, unsigned timeoutMs);
    std::vector<NotifyMessage> TakeAll();
    size_t Size() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<NotifyMessage> m_queue;
};
