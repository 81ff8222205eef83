/*
 * Makes clock-driven rings and remembers the newest one for the benchmark, which has no access to
 * the device the engine owns. The reference is weak, so it does not prolong the ring's life, and
 * LastBuffer gives null once the ring is gone.
 */
#include "BenchSoundDevice.h"

namespace {
std::mutex g_lastMutex;
std::weak_ptr<BenchSoundBuffer> g_last;
}  // namespace

velkor::SoundResult BenchSoundDevice::CreateBuffer(const velkor::SoundFormat& format, uint32_t bytes,
                                                   std::shared_ptr<velkor::SoundBuffer>* out)
{
    if (!out) return velkor::SoundResult::InvalidParam;
    // Cleared first so that a refused request leaves no old buffer in the caller's pointer.
    out->reset();
    if (bytes == 0 || format.channels == 0 || format.sampleRate == 0) return velkor::SoundResult::InvalidParam;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return velkor::SoundResult::BadFormat;
    auto buffer = std::make_shared<BenchSoundBuffer>(format, bytes);
    {
        std::lock_guard<std::mutex> lock(g_lastMutex);
        g_last = buffer;
    }
    *out = buffer;
    return velkor::SoundResult::Ok;
}

std::shared_ptr<BenchSoundBuffer> BenchSoundDevice::LastBuffer()
{
    std::lock_guard<std::mutex> lock(g_lastMutex);
    return g_last.lock();
}
