// The benchmark's notify window: frees what the engine hands over on the
// heap, keeps the last position each thread posted (the video output posts
// the frame index just before it draws the frame), and lets the benchmark
// wait for the end of the play list and of a card job.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/NotifyTarget.h"

class BenchNotifyTarget : public NotifyTarget {
public:
    void PostNotify(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The frame index in the last WM_PLAY_POSITION posted on this thread.
    static int LastPositionOfThisThread();

    // Tick time (ns) of the n-th WM_PLAY_ENDED (1-based), waiting up to
    // timeoutMs; 0 when it did not come.
    uint64_t WaitEnded(int n, unsigned timeoutMs);
    int EndedCount() const;
    int PlayNextCount() const { return m_playNext.load(); }
    // Tick time (ns) of the n-th WM_JOB_FINISHED or WM_PLAYER_ERROR of a
    // card job (1-based), waiting up to timeoutMs; 0 when none came.
    uint64_t WaitJobEnded(int n, unsigned timeoutMs);
    int JobEndedCount() const;
    int JobErrorCount() const { return m_jobErrors.load(); }
    uint64_t MessageCount() const { return m_messages.load(); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_ended = 0;
    uint64_t m_lastEndedNs = 0;
    std::atomic<int> m_playNext{0};
    int m_jobsEnded = 0;
    uint64_t m_lastJobEndedNs = 0;
    std::atomic<int> m_jobErrors{0};
    std::atomic<uint64_t> m_messages{0};
};
