/*
 * Runs Run on a detached thread and follows its end through a shared state block instead of a
 * join, which lets Stop give up after a time limit. Stop clears the running flag and waits; a
 * thread that outlasts the limit moves to the forgotten list. JoinAll later waits for those as
 * well.
 */
#include "engine/CMyThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Clock.h"
#include "platform/Trace.h"

// Owned jointly by the object and the thread, so it stays valid for whichever lets go last. The
// mutex guards done and result.
struct CMyThread::ThreadState {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int result = 0;
};

CMyThread::~CMyThread() { JoinAll(); }

bool CMyThread::Start()
{
    // Set before the thread exists, so that Run does not find the flag still cleared by an earlier
    // Stop.
    m_running.store(1);
    // A thread still running is set aside before its handle is replaced, or JoinAll could not wait
    // for it.
    if (m_thread && !ThreadEnded()) Forget(m_thread);
    m_thread.reset();
    auto state = std::make_shared<ThreadState>();
    try {
        std::thread([this, state] {
            const int rc = Run();
            // done changes under the mutex, so a waiter cannot miss the signal between its check
            // and its sleep.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->result = rc;
            state->done = true;
            state->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    m_thread = state;
    return true;
}

bool CMyThread::Stop(unsigned ms)
{
    m_running.store(0);
    if (!m_thread) return true;
    bool ended;
    {
        std::unique_lock<std::mutex> lock(m_thread->mutex);
        if (ms == kInfinite) {
            // The condition is tested before sleeping, so a thread that has already ended causes
            // no wait.
            m_thread->ended.wait(lock, [&] { return m_thread->done; });
            ended = true;
        } else {
            ended = m_thread->ended.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_thread->done; });
        }
    }
    if (!ended) {
        VTRACE("<ASSERT>: someone thread death waiting...\n");
        Forget(m_thread);
    }
    m_thread.reset();
    return ended;
}

void CMyThread::Forget(const std::shared_ptr<ThreadState>& thread)
{
    // Ended threads are dropped at each addition, which keeps repeated timeouts from growing the
    // list without end.
    std::erase_if(m_forgotten, [](const std::shared_ptr<ThreadState>& t) {
        std::lock_guard<std::mutex> lock(t->mutex);
        return t->done;
    });
    m_forgotten.push_back(thread);
}

void CMyThread::JoinAll()
{
    // The threads use this object, so it must outlive them all; there is no time limit here.
    Stop(kInfinite);
    for (const auto& t : m_forgotten) {
        std::unique_lock<std::mutex> lock(t->mutex);
        t->ended.wait(lock, [&] { return t->done; });
    }
    m_forgotten.clear();
}

void CMyThread::Wait(unsigned ms)
{
    // Sleeping in steps of 10 ms lets a Stop cut a long wait short after about one step.
    const uint64_t deadline = velkor::TickCountMs() + ms;
    while (m_running.load() != 0 && velkor::TickCountMs() < deadline) velkor::SleepMs(10);
}

bool CMyThread::ThreadEnded() const
{
    // No thread counts as ended, both before the first Start and after Stop.
    if (!m_thread) return true;
    std::lock_guard<std::mutex> lock(m_thread->mutex);
    return m_thread->done;
}

bool CMyThread::AllThreadsEnded() const
{
    if (!ThreadEnded()) return false;
    for (const auto& t : m_forgotten) {
        std::lock_guard<std::mutex> lock(t->mutex);
        if (!t->done) return false;
    }
    return true;
}
