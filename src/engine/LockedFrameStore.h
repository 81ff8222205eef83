// The ring logic the two frame stores share: every storage and queue
// operation of CBuffer2 under the store's own critical section, and the
// wrap mark of the store's kind. CVBuffer2 and CABuffer2 are this template
// with their sizes (and the video store's frame limit).
//
// Threads: Init runs on the UI thread when the engine control makes its
// channels; TakeStorage and PeekStorage on the thread that opens a file or
// ends a card job; the critical section serialises them. The storage itself
// is written without the lock by the one thread that presents frames.
#pragma once

#include <mutex>

#include "engine/CBuffer2.h"
#include "engine/CCritSecs.h"

template <uint32_t WrapMark>
class LockedFrameStore : public CBuffer2, public CCritSecs {
public:
    static constexpr uint32_t kWrapMark = WrapMark;

    ~LockedFrameStore() override
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        m_queue.clear();
    }

    bool Init(uint32_t size, int param, int sync) override
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        return InitLocked(size, param, sync);
    }

    void Reset() override
    {
        {
            std::lock_guard<std::mutex> lock(GetCritSec());
            ResetLocked();
        }
        SignalSync();
    }

    bool TakeStorage(_frame_t* frame) override
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        FillFrame(frame, true);
        return m_storage != nullptr;
    }

    bool PeekStorage(_frame_t* frame) override
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        FillFrame(frame, false);
        return m_storage != nullptr;
    }

    bool Put(const _frame_t& frame) override
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        m_queue.push_back(frame);
        return true;
    }

    bool Get(_frame_t* frame) override
    {
        std::lock_guard<std::mutex> lock(GetCritSec());
        if (m_queue.empty() || !frame) return false;
        *frame = m_queue.front();
        m_queue.pop_front();
        return true;
    }

    uint8_t* GetStorage() override { return m_storage; }
    uint32_t GetWrapMark() const override { return kWrapMark; }
};
