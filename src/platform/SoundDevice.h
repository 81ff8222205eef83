// Sound output in place of a secondary sound buffer: a looping ring of PCM
// that a device plays from its play cursor, written block by block through
// Lock/Unlock. The SDL device plays it; the null device only moves its cursor
// (by the test, or in real time) so that everything runs without a sound card.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace velkor {

enum class SoundResult {
    Ok,
    OutOfMemory,
    InvalidParam,
    BadFormat,
    Uninitialized,  // no device at all
    BufferLost,
    Failed,
};

struct SoundFormat {
    uint16_t channels = 1;
    uint32_t sampleRate = 8080;
    uint16_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed little-endian)
};

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    virtual uint32_t Size() const = 0;
    virtual const SoundFormat& Format() const = 0;
    // Byte offset of the play cursor in the ring.
    virtual bool GetCurrentPosition(uint32_t* play) = 0;
    virtual bool SetCurrentPosition(uint32_t play) = 0;
    // Hands out the ring bytes [offset, offset + bytes) as up to two parts
    // (the second when the range wraps). The bytes reach the ring on Unlock.
    virtual SoundResult Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* size1, uint8_t** part2,
                             uint32_t* size2) = 0;
    virtual bool Unlock(uint8_t* part1, uint32_t size1, uint8_t* part2, uint32_t size2) = 0;
    virtual bool Play(bool looping) = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Hundredths of a decibel, -10000 (silence) to 0.
    virtual bool SetVolume(int32_t volume) = 0;
    virtual bool Restore() = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual SoundResult CreateBuffer(const SoundFormat& format, uint32_t bytes, std::shared_ptr<SoundBuffer>* out) = 0;
};

// The process's sound device: SDL2 unless a factory was installed. Null when
// there is no device at all.
std::unique_ptr<SoundDevice> OpenSoundDevice();
using SoundDeviceFactory = std::function<std::unique_ptr<SoundDevice>()>;
// Replaces the device factory (tests); an empty factory restores SDL.
void SetSoundDeviceFactory(SoundDeviceFactory factory);

// Gain factor of a volume in hundredths of a decibel.
float VolumeToGain(int32_t volume);

}  // namespace velkor
