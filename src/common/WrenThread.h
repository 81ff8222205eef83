// Worker-thread base. One class may derive from it several times with
// different tag types and own one thread per base; the tag parameter of Run
// only selects the body.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/Clock.h"

template <typename T>
class WrenThread {
public:
    using ExitCallback = void (*)(uint32_t);

    WrenThread() = default;
    WrenThread(const WrenThread&) = delete;
    WrenThread& operator=(const WrenThread&) = delete;

    virtual ~WrenThread()
    {
        if (m_bAlive.load()) {
            std::fputs("Panic: ~WrenThread() alive \n", stdout);
            std::fflush(stdout);
            m_bStop.store(true);
        }
        ReleaseHandle();
    }

    // Starts the thread and returns once its body has begun. True at once
    // when the thread already runs.
    bool Start()
    {
        if (!Create()) return false;
        while (m_nState.load() == 0) velkor::SleepMs(10);
        return true;
    }

    // Starts the thread without waiting for its body to begin.
    bool StartAsync() { return Create(); }

    // Asks the body to return and waits until it has left. No time-out.
    void Stop()
    {
        if (!m_bAlive.load()) return;
        m_bStop.store(true);
        while (m_bAlive.load()) velkor::SleepMs(1);
    }

    void SetExitCallback(ExitCallback callback, uint32_t arg)
    {
        m_pfnExit = callback;
        m_nExitArg = arg;
    }

    bool IsAlive() const { return m_bAlive.load(); }
    bool IsStopRequested() const { return m_bStop.load(); }
    int GetState() const { return m_nState.load(); }

protected:
    virtual void Run(T* tag) = 0;

    // Polled by the body.
    std::atomic<bool> m_bStop{false};

private:
    bool Create()
    {
        if (m_bAlive.load()) return true;
        m_nState.store(0);
        ReleaseHandle();
        // Set before the thread exists, so that a Stop right after an
        // asynchronous start is never lost.
        m_bStop.store(false);
        m_bAlive.store(true);
        try {
            m_thread = std::thread(&WrenThread::ThreadFunc, this);
        } catch (const std::system_error&) {
            m_bAlive.store(false);
            return false;
        }
        return true;
    }

    void ReleaseHandle()
    {
        if (!m_thread.joinable()) return;
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }

    static void ThreadFunc(WrenThread* self)
    {
        self->m_nState.store(1);
        self->Run(static_cast<T*>(nullptr));
        if (self->m_pfnExit) self->m_pfnExit(self->m_nExitArg);
        self->m_nState.store(2);
        self->m_bAlive.store(false);
        velkor::SleepMs(1);
    }

    std::thread m_thread;
    std::atomic<int> m_nState{0};
    std::atomic<bool> m_bAlive{false};
    ExitCallback m_pfnExit = nullptr;
    uint32_t m_nExitArg = 0;
};
