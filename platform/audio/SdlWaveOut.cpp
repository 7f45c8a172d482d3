// Wave output on SDL2 audio; the silent substitute when no device opens.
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
        if (OpenDevice(Format) || OpenWithDummyDriver(Format))
            return kOk;
        // No sound device at all: keep the music's timing without sound.
        FSilent = CreateSilentWaveOut();
        return FSilent->Open(Format);
    }

    int Write(mivoxm::TWaveHeader& Header) override { return FSilent ? FSilent->Write(Header) : TQueuedWaveOut::Write(Header); }
    int Unprepare(mivoxm::TWaveHeader& Header) override
    {
        return FSilent ? FSilent->Unprepare(Header) : TQueuedWaveOut::Unprepare(Header);
    }
    int Reset() override { return FSilent ? FSilent->Reset() : TQueuedWaveOut::Reset(); }

    int Close() override
    {
        if (FSilent) {
            FSilent->Close();
            FSilent.reset();
        }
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
    std::unique_ptr<mivoxm::IWaveOut> FSilent;
};

} // namespace

std::unique_ptr<mivoxm::IWaveOut> CreateWaveOut()
{
    return std::make_unique<TSdlWaveOut>();
}

} // namespace zorvik
