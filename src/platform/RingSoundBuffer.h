// The ring memory, cursor and volume shared by the sound buffers. The device
// side consumes bytes with Consume(), from any thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/SoundDevice.h"

namespace velkor {

class RingSoundBuffer : public SoundBuffer {
public:
    RingSoundBuffer(const SoundFormat& format, uint32_t bytes);

    uint32_t Size() const override { return static_cast<uint32_t>(m_ring.size()); }
    const SoundFormat& Format() const override { return m_format; }
    bool GetCurrentPosition(uint32_t* play) override;
    bool SetCurrentPosition(uint32_t play) override;
    SoundResult Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* size1, uint8_t** part2,
                     uint32_t* size2) override;
    bool Unlock(uint8_t* part1, uint32_t size1, uint8_t* part2, uint32_t size2) override;
    bool Play(bool looping) override;
    bool Stop() override;
    bool IsPlaying() const override;
    bool SetVolume(int32_t volume) override;
    bool Restore() override { return true; }

    // Copies the next n bytes from the play cursor (with the volume applied)
    // and advances it; silence when not playing.
    void Consume(uint8_t* out, uint32_t n);
    // Advances the play cursor by n bytes without reading (null device).
    void Advance(uint32_t n);
    int32_t Volume() const;

protected:
    mutable std::mutex m_mutex;

private:
    SoundFormat m_format;
    std::vector<uint8_t> m_ring;
    std::vector<uint8_t> m_staging;
    uint32_t m_lockOffset = 0;
    bool m_locked = false;
    uint32_t m_play = 0;
    bool m_playing = false;
    bool m_looping = false;
    int32_t m_volume = 0;
};

}  // namespace velkor
