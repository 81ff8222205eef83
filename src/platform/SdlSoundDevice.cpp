/*
 * Plays each sound buffer through an SDL audio device of its own. Open starts SDL's audio
 * subsystem under a shared user count, and the sound device's destructor gives that use back.
 * CreateBuffer checks the format, builds a ring and opens its SDL device, whose callback then
 * pulls bytes from the ring on SDL's audio thread.
 */
#include "platform/SdlSoundDevice.h"

#include <SDL.h>

#include <mutex>

#include "platform/RingSoundBuffer.h"

namespace velkor {

namespace {

std::mutex g_sdlMutex;
int g_sdlUsers = 0;

bool AcquireSdlAudio()
{
    std::lock_guard<std::mutex> lock(g_sdlMutex);
    // SIGINT and SIGTERM are the program's: SDL would turn them into quit
    // events that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only the first user starts the subsystem; a failed start leaves the count as it was.
    if (g_sdlUsers == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    ++g_sdlUsers;
    return true;
}

void ReleaseSdlAudio()
{
    std::lock_guard<std::mutex> lock(g_sdlMutex);
    if (g_sdlUsers > 0 && --g_sdlUsers == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// One SDL audio device per ring; the callback plays the ring from its cursor.
class SdlSoundBuffer : public RingSoundBuffer {
public:
    SdlSoundBuffer(const SoundFormat& format, uint32_t bytes) : RingSoundBuffer(format, bytes) {}
    ~SdlSoundBuffer() override
    {
        // Closed here, before the base class frees the ring, because the callback reads that ring
        // until the device is closed.
        if (m_device) SDL_CloseAudioDevice(m_device);
    }

    bool OpenDevice()
    {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(Format().sampleRate);
        want.format = Format().bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(Format().channels);
        // Sample frames per callback, about 63 ms at 8080 Hz. The cursor moves in steps of this
        // size.
        want.samples = 512;
        want.callback = &SdlSoundBuffer::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The last 0 allows no format changes: SDL converts where the hardware differs, so the
        // callback is asked for bytes in the ring's own format.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) return false;
        // SDL opens devices paused. The callback runs from here on and gets silence until Play is
        // called.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

private:
    static void Callback(void* user, Uint8* stream, int len)
    {
        static_cast<SdlSoundBuffer*>(user)->Consume(stream, static_cast<uint32_t>(len));
    }

    SDL_AudioDeviceID m_device = 0;
};

}  // namespace

std::unique_ptr<SdlSoundDevice> SdlSoundDevice::Open()
{
    if (!AcquireSdlAudio()) return nullptr;
    return std::unique_ptr<SdlSoundDevice>(new SdlSoundDevice());
}

SdlSoundDevice::~SdlSoundDevice() { ReleaseSdlAudio(); }

SoundResult SdlSoundDevice::CreateBuffer(const SoundFormat& format, uint32_t bytes, std::shared_ptr<SoundBuffer>* out)
{
    if (!out) return SoundResult::InvalidParam;
    // Emptied first, so that a failure below leaves the caller no old buffer.
    out->reset();
    if (bytes == 0 || format.channels == 0 || format.sampleRate == 0) return SoundResult::InvalidParam;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return SoundResult::BadFormat;
    auto buffer = std::make_shared<SdlSoundBuffer>(format, bytes);
    if (!buffer->OpenDevice()) return SoundResult::Failed;
    *out = buffer;
    return SoundResult::Ok;
}

}  // namespace velkor
