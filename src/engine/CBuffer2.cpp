/*
 * Owns one storage block and copies frames into it through a write pointer that the caller keeps.
 * Init must succeed before StoreFrame accepts anything. No method here takes a lock; CABuffer2
 * holds its own around InitLocked, ResetLocked and FillFrame.
 */
#include "engine/CBuffer2.h"

#include <cstring>
#include <new>

namespace {

// Zero-filled, and null instead of an exception when memory runs out, which InitLocked turns into
// false.
uint8_t* DefaultAlloc(size_t size) { return new (std::nothrow) uint8_t[size](); }
void DefaultFree(uint8_t* block) { delete[] block; }

}  // namespace

CBuffer2::CBuffer2() : m_alloc(DefaultAlloc), m_free(DefaultFree) {}

CBuffer2::~CBuffer2() { ReleaseStorage(); }

void CBuffer2::SetAllocator(StorageAlloc alloc, StorageFree release)
{
    // The block must go back through the release function that matches its allocator, so this
    // comes before the exchange. Init is needed again afterwards.
    ReleaseStorage();
    m_alloc = alloc ? alloc : DefaultAlloc;
    m_free = release ? release : DefaultFree;
}

void CBuffer2::ReleaseStorage()
{
    if (m_storage) m_free(m_storage);
    m_storage = nullptr;
    m_size = 0;
}

bool CBuffer2::Init(uint32_t size, int param, int sync) { return InitLocked(size, param, sync); }

bool CBuffer2::InitLocked(uint32_t size, int param, int sync)
{
    ReleaseStorage();
    if (size > 0) {
        m_storage = m_alloc(size);
        if (m_storage) m_size = size;
    }
    m_bEvent = true;
    m_evn_sync.store(false);
    m_pos[0] = m_pos[1] = -1;
    m_param = param;
    m_sync = sync;
    m_queue.clear();
    return m_storage != nullptr && m_bEvent;
}

void CBuffer2::Reset() { SignalSync(); }

void CBuffer2::SignalSync()
{
    if (m_sync && m_bEvent) m_evn_sync.store(true);
}

void CBuffer2::ResetLocked()
{
    m_pos[0] = m_pos[1] = -1;
    m_queue.clear();
}

int CBuffer2::GetCount() const { return static_cast<int>(m_queue.size()); }

void CBuffer2::FillFrame(_frame_t* frame, bool clearQueue)
{
    if (clearQueue) m_queue.clear();
    // Positions and queue change even when no frame is given.
    m_pos[0] = m_pos[1] = 0;
    if (!frame) return;
    frame->fdata = m_storage;
    frame->fsize = 0;
    frame->ftype = 0;
    frame->ftime = 0;
}

uint8_t* CBuffer2::StoreFrame(uint8_t** writePointer, const void* data, uint32_t size)
{
    if (!m_storage || !writePointer) return nullptr;
    uint8_t* wp = *writePointer;
    // A pointer exactly at the end passes, but has room for an empty frame only.
    if (wp < m_storage || wp > m_storage + m_size) return nullptr;
    const size_t room = static_cast<size_t>(m_storage + m_size - wp);
    if (size > room || (size > 0 && !data)) return nullptr;
    if (size > 0) std::memcpy(wp, data, size);
    uint8_t* next = wp + size;
    // The wrap is decided after the copy, so a frame may run past the mark. With 400 bytes of
    // storage and a mark of 300, 100 bytes written at 250 end at 350 and stay whole; the next
    // frame goes to the start.
    if (next >= m_storage + GetWrapMark()) next = m_storage;
    *writePointer = next;
    return wp;
}
