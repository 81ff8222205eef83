/*
 * Hands messages from posting threads to callers that wait for them, through one deque guarded by
 * m_mutex. PostNotify appends and wakes the waiters; the other methods remove from the front or
 * copy out under the same lock, so each message reaches one caller.
 */
#include "common/NotifyQueue.h"

#include <chrono>

void NotifyQueue::PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({message, wParam, lParam});
    }
    m_cond.notify_all();
}

std::optional<NotifyMessage> NotifyQueue::Take(unsigned timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_queue.empty(); }))
        return std::nullopt;
    NotifyMessage m = m_queue.front();
    m_queue.pop_front();
    return m;
}

std::optional<NotifyMessage> NotifyQueue::WaitFor(uint32_t message, unsigned timeoutMs) {
    // The deadline is fixed once, so messages that are dropped along the way do not lengthen the
    // total wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        while (!m_queue.empty()) {
            NotifyMessage m = m_queue.front();
            m_queue.pop_front();
            if (m.message == message) return m;
        }
        // A message that arrives just as the time runs out is still examined, because the loop
        // ends only with an empty queue.
        if (m_cond.wait_until(lock, deadline) == std::cv_status::timeout && m_queue.empty())
            return std::nullopt;
    }
}

std::vector<NotifyMessage> NotifyQueue::TakeAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<NotifyMessage> all(m_queue.begin(), m_queue.end());
    m_queue.clear();
    return all;
}

size_t NotifyQueue::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}
