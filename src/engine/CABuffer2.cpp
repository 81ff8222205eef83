/*
 * Wraps the base store's helpers in the critical section, so that storage, positions and record
 * queue are changed by one thread at a time. Reset lets go of the lock before it signals. The
 * pointer lent by TakeStorage or PeekStorage stays in use after the lock is released, so a later
 * Init invalidates it.
 */
#include "engine/CABuffer2.h"

#include <mutex>

CABuffer2::~CABuffer2()
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    m_queue.clear();
}

bool CABuffer2::Init(uint32_t size, int param, int sync)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    // InitLocked takes no lock itself, and a std::mutex must not be locked twice by one thread.
    return InitLocked(size, param, sync);
}

void CABuffer2::Reset()
{
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        ResetLocked();
    }
    SignalSync();
}

bool CABuffer2::TakeStorage(_frame_t* frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    FillFrame(frame, true);
    return m_storage != nullptr;
}

bool CABuffer2::PeekStorage(_frame_t* frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    FillFrame(frame, false);
    return m_storage != nullptr;
}

bool CABuffer2::Put(const _frame_t& frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    m_queue.push_back(frame);
    return true;
}

bool CABuffer2::Get(_frame_t* frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    // A null frame leaves the queue as it is; no record is lost.
    if (m_queue.empty() || !frame) return false;
    *frame = m_queue.front();
    m_queue.pop_front();
    return true;
}
