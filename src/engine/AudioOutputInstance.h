// What the file player plays sound through: a ring of one-second blocks
// with a play cursor.
#pragma once

#include <cstdint>

#include "media/FrameRecord.h"

class AudioOutputInstance {
public:
    virtual ~AudioOutputInstance() = default;

    // Writes one audio frame (one second of sound) and starts playing when
    // it was not. queuedMs gets the sound queued ahead of the play cursor,
    // measured before the write (0 when playing had to start). 0 written,
    // -1 refused.
    virtual int Process(_frame_t* frame, int* queuedMs) = 0;
    // Measures without writing anything: the queued time ahead of the play
    // cursor and the sound played since the last start, in ms. False when
    // there is no device.
    virtual bool QueryQueued(int* queuedMs, int64_t* playedMs) = 0;
    // Silences the output and forgets everything queued.
    virtual void Stop() = 0;
    // Wave format tag in the low 16 bits and channels in the high 16 bits,
    // sample rate, bits per sample. True when the output is ready.
    virtual bool SetFormat(uint32_t tagChannels, uint32_t sampleRate, uint32_t bits) = 0;
};
