/*
 * Runs a sound ring without output. In real-time mode the cursor has no thread of its own:
 * GetCurrentPosition turns the time since the last query into bytes and advances the ring before
 * it answers. Play must come first, as it sets the starting time.
 */
#include "platform/NullSoundDevice.h"

#include <cstring>
#include <vector>

#include "platform/Clock.h"

namespace velkor {

NullSoundBuffer::NullSoundBuffer(const SoundFormat& format, uint32_t bytes, bool realTime)
    : RingSoundBuffer(format, bytes), m_realTime(realTime)
{
}

bool NullSoundBuffer::Play(bool looping)
{
    // Restarts the clock before the ring plays, so idle time is not counted as played.
    m_lastNs = TickCountNs();
    m_carryNs = 0;
    return RingSoundBuffer::Play(looping);
}

bool NullSoundBuffer::GetCurrentPosition(uint32_t* play)
{
    if (m_realTime && IsPlaying()) {
        const uint64_t now = TickCountNs();
        const uint64_t bytesPerSecond =
            static_cast<uint64_t>(Format().sampleRate) * Format().channels * (Format().bitsPerSample / 8);
        uint64_t elapsed = now - m_lastNs + m_carryNs;
        m_lastNs = now;
        uint64_t bytes = elapsed * bytesPerSecond / 1000000000ull;
        const uint32_t align = Format().channels * (Format().bitsPerSample / 8);
        if (align > 1) bytes -= bytes % align;
        // Keeps the time not yet turned into whole frames, so frequent queries do not slow the
        // cursor. At 176400 bytes per second, 1000000 ns gives 176 bytes and carries 2268 ns.
        m_carryNs = bytesPerSecond ? elapsed - bytes * 1000000000ull / bytesPerSecond : 0;
        // Whole turns do not change where a wrapping cursor lands: 4500 bytes in a ring of 1000
        // become 500.
        if (bytes) Advance(static_cast<uint32_t>(bytes % (static_cast<uint64_t>(Size()) * 2)));
    }
    return RingSoundBuffer::GetCurrentPosition(play);
}

void NullSoundBuffer::Peek(uint32_t offset, uint8_t* out, uint32_t n)
{
    uint8_t *p1 = nullptr, *p2 = nullptr;
    uint32_t s1 = 0, s2 = 0;
    if (Lock(offset, n, &p1, &s1, &p2, &s2) != SoundResult::Ok) return;
    std::memcpy(out, p1, s1);
    // A range past the ring's end comes back in two parts, joined here.
    if (p2) std::memcpy(out + s1, p2, s2);
    Unlock(p1, s1, p2, s2);
}

SoundResult NullSoundDevice::CreateBuffer(const SoundFormat& format, uint32_t bytes, std::shared_ptr<SoundBuffer>* out)
{
    if (!out) return SoundResult::InvalidParam;
    out->reset();
    if (bytes == 0 || format.channels == 0 || format.sampleRate == 0) return SoundResult::InvalidParam;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return SoundResult::BadFormat;
    auto buffer = std::make_shared<NullSoundBuffer>(format, bytes, m_realTime);
    {
        std::lock_guard<std::mutex> lock(m_lastMutex);
        // A weak reference, so the device does not keep a released ring alive.
        m_last = buffer;
    }
    *out = buffer;
    return SoundResult::Ok;
}

std::shared_ptr<NullSoundBuffer> NullSoundDevice::LastBuffer()
{
    std::lock_guard<std::mutex> lock(m_lastMutex);
    return m_last.lock();
}

}  // namespace velkor
