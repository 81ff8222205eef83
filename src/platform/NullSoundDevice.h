// A sound device without sound: its rings keep their bytes and their play
// cursor moves only when the owner moves it, or with the clock in real-time
// mode.
#pragma once

#include <mutex>

#include "platform/RingSoundBuffer.h"

namespace velkor {

class NullSoundBuffer : public RingSoundBuffer {
public:
    NullSoundBuffer(const SoundFormat& format, uint32_t bytes, bool realTime);

    bool GetCurrentPosition(uint32_t* play) override;
    bool Play(bool looping) override;
    // Moves the play cursor on by n bytes (while playing).
    void MoveCursor(uint32_t n) { Advance(n); }
    // Reads the bytes the ring holds (for checks).
    void Peek(uint32_t offset, uint8_t* out, uint32_t n);

private:
    bool m_realTime;
    uint64_t m_lastNs = 0;
    uint64_t m_carryNs = 0;
};

class NullSoundDevice : public SoundDevice {
public:
    explicit NullSoundDevice(bool realTime = false) : m_realTime(realTime) {}
    SoundResult CreateBuffer(const SoundFormat& format, uint32_t bytes, std::shared_ptr<SoundBuffer>* out) override;
    // The ring created last (null when released).
    std::shared_ptr<NullSoundBuffer> LastBuffer();

private:
    bool m_realTime;
    std::mutex m_lastMutex;
    std::weak_ptr<NullSoundBuffer> m_last;
};

}  // namespace velkor
