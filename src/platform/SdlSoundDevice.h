// The sound device over SDL2's audio callback.
#pragma once

#include "platform/SoundDevice.h"

namespace velkor {

class SdlSoundDevice : public SoundDevice {
public:
    // Null when SDL's audio subsystem cannot start (no driver, no card).
    static std::unique_ptr<SdlSoundDevice> Open();
    ~SdlSoundDevice() override;

    SoundResult CreateBuffer(const SoundFormat& format, uint32_t bytes, std::shared_ptr<SoundBuffer>* out) override;

private:
    SdlSoundDevice() = default;
};

}  // namespace velkor
