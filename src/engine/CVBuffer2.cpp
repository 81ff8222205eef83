/*
 * Puts the lock from GetCritSec around the frame storage and a first-in, first-out queue of
 * frames. The mutex is not recursive, so code that already holds it calls the base's Locked
 * variants.
 */
#include "engine/CVBuffer2.h"

#include <mutex>

CVBuffer2::~CVBuffer2()
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    m_queue.clear();
}

bool CVBuffer2::Init(uint32_t size, int param, int sync)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    return InitLocked(size, param, sync);
}

void CVBuffer2::Reset()
{
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        ResetLocked();
    }
    // Signalled after the lock is released, so a woken waiter does not run straight into it.
    SignalSync();
}

bool CVBuffer2::TakeStorage(_frame_t* frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    FillFrame(frame, true);
    return m_storage != nullptr;
}

bool CVBuffer2::PeekStorage(_frame_t* frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    FillFrame(frame, false);
    return m_storage != nullptr;
}

bool CVBuffer2::Put(const _frame_t& frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    // Copies the frame record with its fdata pointer, not the bytes behind it.
    m_queue.push_back(frame);
    return true;
}

bool CVBuffer2::Get(_frame_t* frame)
{
    std::lock_guard<std::mutex> lock(GetCritSec());
    if (m_queue.empty() || !frame) return false;
    *frame = m_queue.front();
    m_queue.pop_front();
    return true;
}
