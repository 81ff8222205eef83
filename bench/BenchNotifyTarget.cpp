/*
 * Counts engine messages on whichever thread posts them and wakes benchmark code waiting for an
 * end. Ends are counted and timed under one mutex, and the waits test the count, so an end that
 * comes before the wait is not lost. A caller therefore reads the count before starting work and
 * waits for that count plus one.
 */
#include "BenchNotifyTarget.h"

#include <chrono>

#include "engine/EngineMessages.h"
#include "platform/Clock.h"

namespace {
// One value per thread lets a presenter find the frame posted on its own thread without a lock.
thread_local int t_lastPosition = -1;
}

void BenchNotifyTarget::PostNotify(uint32_t message, uintptr_t /*wParam*/, intptr_t lParam)
{
    m_messages.fetch_add(1, std::memory_order_relaxed);
    switch (message) {
    case WM_PLAY_POSITION:
        t_lastPosition = static_cast<int>(lParam);
        break;
    case WM_PLAY_NEXT:
        m_playNext.fetch_add(1);
        break;
    case WM_PLAY_ENDED: {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_ended;
        m_lastEndedNs = velkor::TickCountNs();
        m_cond.notify_all();
        break;
    }
    case WM_PLAYER_ERROR:
    case WM_JOB_FINISHED: {
        // Counted before the job's end is announced, so a woken waiter already sees the error.
        if (message == WM_PLAYER_ERROR) m_jobErrors.fetch_add(1);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_jobsEnded;
        m_lastJobEndedNs = velkor::TickCountNs();
        m_cond.notify_all();
        break;
    }
    default:
        break;
    }
    // Comes last because the cases above still read lParam.
    FreeNotifyPayload(message, lParam);
}

uint64_t BenchNotifyTarget::WaitJobEnded(int n, unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_jobsEnded >= n; })) return 0;
    return m_lastJobEndedNs;
}

int BenchNotifyTarget::JobEndedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobsEnded;
}

int BenchNotifyTarget::LastPositionOfThisThread() { return t_lastPosition; }

uint64_t BenchNotifyTarget::WaitEnded(int n, unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_ended >= n; })) return 0;
    return m_lastEndedNs;
}

int BenchNotifyTarget::EndedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}
