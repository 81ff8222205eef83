/*
 * Works out when each written block will sound. Lock remembers the ring offset, and Unlock reads
 * the marker and dates the block from the play cursor, or leaves it pending while the ring stands
 * still. Play dates the pending blocks, and Stop takes the second away from those not yet heard.
 * Blocks stay in the list, so a caller can remember its length and later read on from there.
 */
#include "BenchSoundBuffer.h"

#include <cstring>

#include "BenchRecording.h"
#include "platform/Clock.h"

uint64_t BenchSoundBuffer::NsOfBytes(uint64_t bytes) const
{
    const uint64_t perSecond =
        static_cast<uint64_t>(Format().sampleRate) * Format().channels * (Format().bitsPerSample / 8);
    return perSecond ? bytes * 1000000000ull / perSecond : 0;
}

velkor::SoundResult BenchSoundBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* size1,
                                           uint8_t** part2, uint32_t* size2)
{
    m_lockOffset = offset;
    return NullSoundBuffer::Lock(offset, bytes, part1, size1, part2, size2);
}

bool BenchSoundBuffer::Unlock(uint8_t* part1, uint32_t size1, uint8_t* part2, uint32_t size2)
{
    Block b;
    b.offset = m_lockOffset;
    // The marker is read before the base class's Unlock, while the locked memory may still be
    // used.
    if (part1 && size1 >= 2) {
        int16_t first = 0;
        std::memcpy(&first, part1, 2);
        b.second = BenchRecording::SecondOfMarker(first);
    }
    if (IsPlaying()) {
        uint32_t play = 0;
        GetCurrentPosition(&play);
        // Adding Size() first keeps the unsigned difference from wrapping: in a ring of 16000
        // bytes with the cursor at 12000, offset 2000 is 6000 bytes ahead.
        const uint32_t ahead = (b.offset + Size() - play) % Size();
        b.playNs = velkor::TickCountNs() + NsOfBytes(ahead);
    } else {
        b.pending = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_blockMutex);
        m_blocks.push_back(b);
    }
    return NullSoundBuffer::Unlock(part1, size1, part2, size2);
}

bool BenchSoundBuffer::Play(bool looping)
{
    uint32_t play = 0;
    // Read before starting, so the distances count from where the cursor rested.
    RingSoundBuffer::GetCurrentPosition(&play);
    const bool ok = NullSoundBuffer::Play(looping);
    const uint64_t now = velkor::TickCountNs();
    std::lock_guard<std::mutex> lock(m_blockMutex);
    for (Block& b : m_blocks) {
        if (!b.pending) continue;
        b.pending = false;
        b.playNs = now + NsOfBytes((b.offset + Size() - play) % Size());
    }
    return ok;
}

bool BenchSoundBuffer::Stop()
{
    {
        // Blocks that have not begun to sound never will.
        const uint64_t now = velkor::TickCountNs();
        std::lock_guard<std::mutex> lock(m_blockMutex);
        for (Block& b : m_blocks)
            if (b.pending || b.playNs > now) {
                b.pending = false;
                b.second = -1;
            }
    }
    return NullSoundBuffer::Stop();
}

std::vector<BenchSoundBuffer::Block> BenchSoundBuffer::Blocks() const
{
    std::lock_guard<std::mutex> lock(m_blockMutex);
    return m_blocks;
}
