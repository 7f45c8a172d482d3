// Wave output on SDL2 audio; the silent substitute when no device opens.
#include "platform/audio/FallbackWaveOut.h"
#include "platform/audio/QueuedWaveOut.h"

#include <SDL.h>

#include <cstring>

namespace zorvik {
namespace {

class TSdlWaveOut final : public TQueuedWaveOut {
public:
    ~TSdlWaveOut() override { Close(); }

    int Open(const mivoxm::TWaveFormat& Format) override
    {
        return OpenDevice(Format) || OpenWithDummyDriver(Format) ? kOk : kFailed;
    }

    int Close() override
    {
        if (FDevice != 0) {
            SDL_CloseAudioDevice(FDevice);
            FDevice = 0;
        }
        if (FInitialised) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            FInitialised = false;
        }
        return kOk;
    }

private:
    bool OpenDevice(const mivoxm::TWaveFormat& Format)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        FInitialised = true;
        SDL_AudioSpec want{};
        want.freq = Format.SampleRate;
        want.format = AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(Format.Channels);
        want.samples = 1024;
        want.callback = &TSdlWaveOut::Callback;
        want.userdata = this;
        FDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (FDevice == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            FInitialised = false;
            return false;
        }
        SDL_PauseAudioDevice(FDevice, 0);
        return true;
    }

    // SDL does not fall back to its dummy driver by itself; that driver takes the sound
    // at real-time pace, which is what the music's timing needs.
    bool OpenWithDummyDriver(const mivoxm::TWaveFormat& Format)
    {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        return OpenDevice(Format);
    }

    static void SDLCALL Callback(void* User, Uint8* Stream, int Length)
    {
        auto* self = static_cast<TSdlWaveOut*>(User);
        const std::size_t taken = self->Consume(Stream, static_cast<std::size_t>(Length));
        std::memset(Stream + taken, 0, static_cast<std::size_t>(Length) - taken);
    }

    SDL_AudioDeviceID FDevice = 0;
    bool FInitialised = false;
};

} // namespace

std::unique_ptr<mivoxm::IWaveOut> CreateWaveOut()
{
    // No sound device at all: the silent substitute keeps the music's timing without sound.
    return std::make_unique<TFallbackWaveOut>(std::make_unique<TSdlWaveOut>(), CreateSilentWaveOut());
}

} // namespace zorvik
