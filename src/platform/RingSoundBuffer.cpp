/*
 * Keeps a ring of PCM bytes with a play cursor that the device side moves through Consume or
 * Advance. Writers never touch the ring directly: Lock hands out a staging copy, and Unlock copies
 * it back. One mutex guards cursor, flags, volume and ring contents, so playback can go on while a
 * caller fills a locked range. While the ring is not empty the cursor stays below its size.
 */
#include "platform/RingSoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velkor {

// 2000 units are 20 dB, a factor of ten in amplitude: -2000 gives 0.1 and -600 about 0.5. The
// lowest volume is cut to true zero, where the formula would still leave 0.00001.
float VolumeToGain(int32_t volume)
{
    if (volume <= -10000) return 0.0f;
    if (volume >= 0) return 1.0f;
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

// Starts the ring as silence, which is the midpoint 0x80 for unsigned 8-bit samples and 0 for
// signed 16-bit ones.
RingSoundBuffer::RingSoundBuffer(const SoundFormat& format, uint32_t bytes)
    : m_format(format), m_ring(bytes, format.bitsPerSample == 8 ? 0x80 : 0)
{
}

bool RingSoundBuffer::GetCurrentPosition(uint32_t* play)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (play) *play = m_play;
    return true;
}

bool RingSoundBuffer::SetCurrentPosition(uint32_t play)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ring.empty()) return false;
    m_play = play % static_cast<uint32_t>(m_ring.size());
    return true;
}

SoundResult RingSoundBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* size1, uint8_t** part2,
                                  uint32_t* size2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t size = static_cast<uint32_t>(m_ring.size());
    // Only one lock may be open at a time, since there is a single staging block whose pointers
    // the caller holds.
    if (!part1 || !size1 || m_locked || offset >= size || bytes == 0 || bytes > size) return SoundResult::InvalidParam;
    m_staging.assign(bytes, 0);
    m_lockOffset = offset;
    m_locked = true;
    // Bytes up to the end of the ring; the rest wraps to its start. In a ring of 1000, offset 900
    // with 300 bytes gives parts of 100 and 200.
    const uint32_t first = std::min(bytes, size - offset);
    // The current contents are copied in so that bytes the caller leaves alone come back unchanged
    // on Unlock.
    std::memcpy(m_staging.data(), m_ring.data() + offset, first);
    if (first < bytes) std::memcpy(m_staging.data() + first, m_ring.data(), bytes - first);
    *part1 = m_staging.data();
    *size1 = first;
    if (part2) *part2 = first < bytes ? m_staging.data() + first : nullptr;
    if (size2) *size2 = bytes - first;
    return SoundResult::Ok;
}

bool RingSoundBuffer::Unlock(uint8_t* part1, uint32_t size1, uint8_t* part2, uint32_t size2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first pointer identifies the lock. The second is not needed, because both parts lie back
    // to back in the staging block.
    if (!m_locked || part1 != m_staging.data()) return false;
    (void)part2;
    const uint32_t size = static_cast<uint32_t>(m_ring.size());
    // Sizes smaller than those locked commit only that many leading bytes.
    const uint32_t total = std::min<uint32_t>(size1 + size2, static_cast<uint32_t>(m_staging.size()));
    const uint32_t first = std::min(total, size - m_lockOffset);
    std::memcpy(m_ring.data() + m_lockOffset, m_staging.data(), first);
    if (first < total) std::memcpy(m_ring.data(), m_staging.data() + first, total - first);
    m_locked = false;
    return true;
}

// Resumes from the current cursor; it does not rewind.
bool RingSoundBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playing = true;
    m_looping = looping;
    return true;
}

bool RingSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playing = false;
    return true;
}

bool RingSoundBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

bool RingSoundBuffer::SetVolume(int32_t volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = std::clamp<int32_t>(volume, -10000, 0);
    return true;
}

int32_t RingSoundBuffer::Volume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

// Always fills all n bytes, with silence where there is nothing to play, so the device never gets
// leftover memory.
void RingSoundBuffer::Consume(uint8_t* out, uint32_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool eight = m_format.bitsPerSample == 8;
    const uint32_t size = static_cast<uint32_t>(m_ring.size());
    if (!m_playing || size == 0) {
        std::memset(out, eight ? 0x80 : 0, n);
        return;
    }
    // Copies in runs up to the end of the ring, so one call may pass over a short looping ring
    // several times.
    for (uint32_t done = 0; done < n;) {
        uint32_t part = std::min(n - done, size - m_play);
        std::memcpy(out + done, m_ring.data() + m_play, part);
        done += part;
        m_play += part;
        if (m_play >= size) {
            m_play = 0;
            // A one-shot sound stops at the end with its cursor back at 0, and the rest of the
            // output becomes silence.
            if (!m_looping) {
                m_playing = false;
                std::memset(out + done, eight ? 0x80 : 0, n - done);
                break;
            }
        }
    }
    // Volume 0 is full gain, so the samples can stay as copied. 8-bit samples are scaled around
    // 128: at -600, 228 becomes 178.
    if (m_volume != 0) {
        const float gain = VolumeToGain(m_volume);
        if (eight) {
            for (uint32_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>(std::lround((static_cast<int>(out[i]) - 128) * gain) + 128);
        } else {
            for (uint32_t i = 0; i + 1 < n; i += 2) {
                int16_t s;
                std::memcpy(&s, out + i, 2);
                s = static_cast<int16_t>(std::lround(s * gain));
                std::memcpy(out + i, &s, 2);
            }
        }
    }
}

void RingSoundBuffer::Advance(uint32_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t size = static_cast<uint32_t>(m_ring.size());
    if (!m_playing || size == 0) return;
    // Summed in 64 bits so that a large n cannot wrap past the end test.
    uint64_t next = static_cast<uint64_t>(m_play) + n;
    if (next >= size && !m_looping) {
        m_play = 0;
        m_playing = false;
        return;
    }
    m_play = static_cast<uint32_t>(next % size);
}

}  // namespace velkor
