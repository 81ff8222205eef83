// The one audio output of the process: a looping ring of 60 one-second
// blocks of PCM. The play thread writes each audio frame (one second of IMA
// ADPCM, or PCM of exactly one block) into the next block; playback starts
// after the first block; every write reports how much sound is queued ahead
// of the play cursor, which the play clock uses as its audio latency.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/AudioOutputInstance.h"
#include "media/FrameRecord.h"
#include "platform/SoundDevice.h"

constexpr uint32_t DSB8_NOTIFY_SIZE = 16160;  // one second of 8080 Hz 16-bit mono
constexpr uint32_t DSB8_NOTIFY_COUNT = 60;

class CAudioRender : public AudioOutputInstance {
public:
    // The lowest sample rate a ring is made for (lower ones make no sound).
    static constexpr uint32_t kMinSampleRate = 1000;

    CAudioRender();
    ~CAudioRender() override;
    CAudioRender(const CAudioRender&) = delete;
    CAudioRender& operator=(const CAudioRender&) = delete;

    // Opens the sound device and makes the ring; true when the ring exists.
    // The window is not used on this platform.
    bool Create(void* window = nullptr);
    // Writes one frame; 0, or -1 on a failure. queuedMs gets the sound queued
    // ahead of the play cursor (0 unless measured).
    int Process(_frame_t* frame, int* queuedMs) override;
    void Stop() override;
    bool SetVolume(int32_t volume);
    void Reset();
    // tagChannels: wave format tag in the low 16 bits, channels in the high 16.
    bool SetFormat(uint32_t tagChannels, uint32_t sampleRate, uint32_t bitsPerSample) override;

    // The queued time as Process would measure it, without writing anything
    // or changing any state (0 when not playing or without a ring).
    uint32_t QueryQueuedMs() const;
    // The same, with the sound played since playback last started (the
    // blocks written less what is still queued). False without a ring.
    bool QueryQueued(int* queuedMs, int64_t* playedMs) override;

    bool IsPlaying() const { return m_bPlaying; }
    uint32_t GetWritePos() const { return m_nWritePos; }
    uint32_t GetWrapMark() const { return m_nWrapMark; }
    uint32_t GetBlockSize() const { return m_nBlockSize; }
    uint32_t GetBlockCount() const { return m_nBlockCount; }
    uint32_t GetRingSize() const { return m_nBlockSize * m_nBlockCount; }
    int32_t GetVolume() const { return m_nVolume; }
    uint16_t GetFormatTag() const { return m_wFormatTag; }
    uint16_t GetChannels() const { return m_wChannels; }
    uint32_t GetSampleRate() const { return m_nSampleRate; }
    uint16_t GetBitsPerSample() const { return m_wBitsPerSample; }
    bool HasBuffer() const { return m_pDSBuf8 != nullptr; }

private:
    bool CreateBuffer();
    void Restart();
    void AdvanceBlock();

    bool m_bPlaying = false;
    uint32_t m_nWritePos = 0;
    uint32_t m_nWrapMark = 0;
    uint64_t m_nBlocksSinceStart = 0;  // blocks written since playback started
    int32_t m_nVolume = 0;
    uint16_t m_wFormatTag = 17;
    uint16_t m_wChannels = 1;
    uint32_t m_nSampleRate = 8080;
    uint16_t m_wBitsPerSample = 16;
    std::unique_ptr<velkor::SoundDevice> m_pDS8;
    std::shared_ptr<velkor::SoundBuffer> m_pDSBuf8;
    uint32_t m_nBlockSize = DSB8_NOTIFY_SIZE;
    uint32_t m_nBlockCount = DSB8_NOTIFY_COUNT;
};
