/*
 * Opens the process's sound device through a replaceable factory, with SDL as the fallback.
 */
#include "platform/SoundDevice.h"

#include <mutex>

#include "platform/SdlSoundDevice.h"

namespace velkor {

namespace {
std::mutex g_factoryMutex;
SoundDeviceFactory g_factory;
}  // namespace

std::unique_ptr<SoundDevice> OpenSoundDevice()
{
    // Copied under the lock but called outside it, so a factory may itself call
    // SetSoundDeviceFactory without deadlock.
    SoundDeviceFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    if (factory) return factory();
    return SdlSoundDevice::Open();
}

void SetSoundDeviceFactory(SoundDeviceFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

}  // namespace velkor
