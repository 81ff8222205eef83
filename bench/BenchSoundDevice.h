// The benchmark's sound device: null rings that follow the clock
// (BenchSoundBuffer), the last of which the benchmark reads.
#pragma once

#include <memory>
#include <mutex>

#include "BenchSoundBuffer.h"

class BenchSoundDevice : public velkor::SoundDevice {
public:
    velkor::SoundResult CreateBuffer(const velkor::SoundFormat& format, uint32_t bytes,
                                     std::shared_ptr<velkor::SoundBuffer>* out) override;

    // The ring made last, shared by every device the factory made.
    static std::shared_ptr<BenchSoundBuffer> LastBuffer();
};
