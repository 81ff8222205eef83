// Thread base of the card-job worker: Start runs Run on a thread of its own,
// Stop clears the running flag and waits a bounded time for the thread to
// end, Wait sleeps while the running flag stays set.
//
// The thread is detached from the object: a Stop that times out forgets
// the thread (it runs on and ends by itself), so a body that may outlive
// the stop must take what it uses into shared ownership before it starts.
// The object itself is never outlived: JoinAll (called by the destructor,
// and first thing by the destructor of a class whose Run reads its members)
// waits for every thread it ever started, forgotten ones included.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CMyThread {
public:
    static constexpr unsigned kInfinite = 0xFFFFFFFFu;

    CMyThread() = default;
    virtual ~CMyThread();
    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;

    // Running flag = 1, then a new thread runs Run. True when the thread
    // started (an earlier thread is forgotten first).
    virtual bool Start();
    // Running flag = 0; waits up to ms for the thread to end ("<ASSERT>:
    // someone thread death waiting..." on a time-out); the thread is
    // forgotten either way. True when no thread was left running.
    virtual bool Stop(unsigned ms);
    virtual int Run() = 0;
    // Sleeps in 10 ms steps while the running flag is set, at most ms.
    virtual void Wait(unsigned ms);

    // A thread is held (started and not yet stopped).
    bool HasThread() const { return m_thread != nullptr; }
    // The held thread has ended.
    bool ThreadEnded() const;
    // Every thread started by this object has ended, forgotten ones too.
    bool AllThreadsEnded() const;
    bool IsRunning() const { return m_running.load() != 0; }

protected:
    // Waits, without a time limit, until every thread started by this
    // object has ended.
    void JoinAll();

    std::atomic<int> m_running{0};

private:
    struct ThreadState;
    void Forget(const std::shared_ptr<ThreadState>& thread);

    std::shared_ptr<ThreadState> m_thread;
    // Threads forgotten while still running (a timed-out Stop, a Start over
    // an unfinished thread); only JoinAll waits for them.
    std::vector<std::shared_ptr<ThreadState>> m_forgotten;
};
