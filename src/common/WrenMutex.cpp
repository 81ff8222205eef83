/*
 * Builds the lock on a flag that one waiter clears as it passes and Unlock sets again. Repeated
 * unlocks store a single pass; names are cut to 63 characters.
 */
#include "common/WrenMutex.h"

#include <cstring>

WrenMutex::WrenMutex(const char* name)
{
    if (name) {
        std::strncpy(m_szName, name, sizeof m_szName - 1);
        m_szName[sizeof m_szName - 1] = '\0';
    }
}

WrenMutex::~WrenMutex() = default;

void WrenMutex::Lock()
{
    ++m_nCount;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_bSignalled; });
    m_bSignalled = false;  // auto-reset: one waiter passes
}

void WrenMutex::Unlock()
{
    --m_nCount;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = true;
    }
    m_cond.notify_one();
}
