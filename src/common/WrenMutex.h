// A lock made of an auto-reset event: not re-entrant, no owner (any thread
// may unlock it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

class WrenMutex {
public:
    explicit WrenMutex(const char* name = "");
    ~WrenMutex();
    WrenMutex(const WrenMutex&) = delete;
    WrenMutex& operator=(const WrenMutex&) = delete;

    void Lock();
    void Unlock();

    // Holders plus waiters (diagnostic).
    int GetLockCount() const { return m_nCount.load(); }
    const char* GetName() const { return m_szName; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bSignalled = true;  // the event starts signalled: the lock is free
    std::atomic<int> m_nCount{0};
    char m_szName[64] = {};
};
