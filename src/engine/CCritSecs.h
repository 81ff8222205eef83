// Holder of one critical section. The frame stores and the video output
// derive from it.
#pragma once

#include <mutex>

class CCritSecs {
public:
    CCritSecs() = default;
    virtual ~CCritSecs() = default;
    CCritSecs(const CCritSecs&) = delete;
    CCritSecs& operator=(const CCritSecs&) = delete;

    void Lock() { m_cs.lock(); }
    void Unlock() { m_cs.unlock(); }
    std::mutex& GetCritSec() { return m_cs; }

private:
    std::mutex m_cs;
};
