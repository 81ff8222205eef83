// Base of the frame stores: one storage block that the file player copies
// the frames it presents into, so that the outputs work from memory the
// reader cannot overwrite, and the frame records describing them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "media/FrameRecord.h"

class CBuffer2 {
public:
    // Storage allocation (replaceable so that tests can make it fail).
    using StorageAlloc = uint8_t* (*)(size_t size);
    using StorageFree = void (*)(uint8_t* block);

    CBuffer2();
    virtual ~CBuffer2();
    CBuffer2(const CBuffer2&) = delete;
    CBuffer2& operator=(const CBuffer2&) = delete;

    // Allocates the storage anew, arms the sync event, positions -1, empties
    // the queue. True when the storage and the event exist.
    virtual bool Init(uint32_t size, int param, int sync);
    // Signals the sync event when the sync flag is set.
    virtual void Reset();
    virtual int GetSync() const { return m_sync; }
    virtual int GetCount() const;
    virtual int GetParam() const { return m_param; }

    // Lends the storage out: positions 0, fdata = storage start, fsize,
    // ftype and ftime 0 (fspeed left as it is), queue emptied. False (and a
    // null fdata) without storage.
    virtual bool TakeStorage(_frame_t* frame) = 0;
    // The same, keeping the queue.
    virtual bool PeekStorage(_frame_t* frame) = 0;
    // The record queue (nothing in the player uses it).
    virtual bool Put(const _frame_t& frame) = 0;
    virtual bool Get(_frame_t* frame) = 0;
    virtual uint8_t* GetStorage() = 0;

    // The store's wrap mark: a frame whose end lies at or beyond
    // storage start + wrap mark sends the write pointer back to the start.
    virtual uint32_t GetWrapMark() const = 0;

    uint32_t GetStorageSize() const { return m_size; }
    int GetPosition(int i) const { return m_pos[i & 1]; }
    // True once the sync event was signalled (auto-reset: reading clears it).
    bool TakeSyncSignal() { return m_evn_sync.exchange(false); }

    // Copies size bytes to the write pointer, when they fit before the end
    // of the storage, and moves the pointer on (or back to the start at the
    // wrap mark). Answers where the data went, or nullptr when there is no
    // storage, the pointer lies outside it or the data does not fit (the
    // pointer is then left alone).
    uint8_t* StoreFrame(uint8_t** writePointer, const void* data, uint32_t size);

    void SetAllocator(StorageAlloc alloc, StorageFree release);

protected:
    bool InitLocked(uint32_t size, int param, int sync);
    void FillFrame(_frame_t* frame, bool clearQueue);
    void ResetLocked();
    void SignalSync();

    std::deque<_frame_t> m_queue;
    std::atomic<bool> m_evn_sync{false};  // auto-reset event nobody waits on
    bool m_bEvent = false;                // the event exists
    int m_sync = 0;
    uint8_t* m_storage = nullptr;
    uint32_t m_size = 0;
    int m_pos[2] = {-1, -1};
    int m_param = 0;

private:
    void ReleaseStorage();

    StorageAlloc m_alloc;
    StorageFree m_free;
};
