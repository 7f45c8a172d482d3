// The engine object: creation, the audio thread and the device-buffer protocol.
#include "xm/mixer/MivoXM.h"

#include "xm/mixer/Snapshot.h"
#include "xm/mixer/ThreadPriority.h"
#include "xm/mixer/VoiceMixer.h"
#include "xm/playback/MivoXMChannel.h"

#include <algorithm>

namespace mivoxm {

TMivoXM::TMivoXM(std::int32_t SampleRate, std::int32_t BufferLength, bool Stereo, std::unique_ptr<IWaveOut> Device)
{
    const std::int32_t rate = SampleRate == 0 ? 44100 : std::clamp(SampleRate, kMinSampleRate, kMaxSampleRate);
    FBufferLength = std::max(BufferLength, 1);
    FRenderLength = FBufferLength;
    FModule = std::make_unique<TMivoXMModule>(this);
    FModule->FSampleRate = rate;
    FModule->FVolumeRampSamples = rate * 128 / 44100;
    FDeclickDivisor = std::max(rate * 256 / 44100, 2);
    FInterpolation = kWindowedFIR;
    FClipping = true;
    FMixers = &ActiveMixers();
    FCubicSpline = std::make_unique<TMivoXMCubicSpline>();
    FWindowedFIR = std::make_unique<TMivoXMWindowedFIR>();
    FSampleRate = rate;
    FOutputChannels = Stereo ? 2 : 1;
    FModule->FOutputChannels = FOutputChannels;
    Clear();
    FBufferBytes = FOutputChannels * FBufferLength * 2;
    FMixBuffer.resize(static_cast<std::size_t>(FBufferLength) * static_cast<std::size_t>(FOutputChannels));

    FWaveFormat = TWaveFormat{rate, FOutputChannels, 16};
    const bool device = Device != nullptr;
    FWaveOut = device ? std::move(Device) : std::make_unique<TNoWaveOut>();
    FWaveOut->Open(FWaveFormat);

    FDeviceData.resize(kDeviceBuffers);
    for (int i = 0; i < kDeviceBuffers; ++i) {
        FDeviceData[static_cast<std::size_t>(i)].assign(FMixBuffer.size(), 0);
        TWaveHeader& h = FHeaders[static_cast<std::size_t>(i)];
        h.Data = FDeviceData[static_cast<std::size_t>(i)].data();
        h.BufferLength = FBufferBytes;
        h.Flags = TWaveHeader::kDone;
    }
    FTerminated = false;
#if MIVOXM_AUDIO_THREAD
    // Only a device needs the audio thread: an engine without one is driven by its caller
    // (the C interface, offline rendering) and starts no thread at all.
    if (device)
        FThread = std::thread([this] { ThreadMain(); }); // waits until Play resumes it
#endif
}

TMivoXM::~TMivoXM()
{
    {
        std::lock_guard lock(FLock);
        FTerminated = true;
    }
#if MIVOXM_AUDIO_THREAD
    Resume(); // a thread never resumed sees FTerminated and ends at once
    if (FThread.joinable())
        FThread.join();
#endif
    Clear();
    FWaveOut->Reset();
    for (TWaveHeader& h : FHeaders)
        while (FWaveOut->Unprepare(h) == IWaveOut::kStillPlaying)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    FWaveOut->Reset();
    FWaveOut->Close();
}

void TMivoXM::Resume()
{
    {
        std::lock_guard lock(FResumeLock);
        FRunning = true;
    }
    FResumed.notify_all();
}

void TMivoXM::Rewind()
{
    FModule->Reset();
    static_cast<TMivoXMRenderState&>(*this) = TMivoXMRenderState{};
    UpdateTickLength();
    FTickRemaining = 0;
    FNextHeader = 0;
}

void TMivoXM::Save(TMivoXMSnapshot& Snapshot) const
{
    Snapshot.Song = *FModule;
    Snapshot.Render = *this;
    const auto played = static_cast<std::size_t>(FModule->PlayedChannels());
    Snapshot.Channels.clear();
    Snapshot.Channels.reserve(played);
    for (std::size_t c = 0; c < played; ++c)
        Snapshot.Channels.push_back(*FModule->FChannels[c]);
    // The background voices that sound; the others are free, and nothing reads a free voice.
    Snapshot.Voices.clear();
    for (std::int32_t v = 0; v < FModule->FVoicesInUse; ++v)
        if (const TMivoXMVoice& voice = FModule->FVoices[static_cast<std::size_t>(v)]; voice.FActive)
            Snapshot.Voices.push_back({v, voice});
}

void TMivoXM::Restore(const TMivoXMSnapshot& Snapshot)
{
    FModule->StopBackgroundVoices();
    static_cast<TMivoXMPlayState&>(*FModule) = Snapshot.Song;
    static_cast<TMivoXMRenderState&>(*this) = Snapshot.Render;
    for (std::size_t c = 0; c < Snapshot.Channels.size(); ++c)
        *FModule->FChannels[c] = Snapshot.Channels[c];
    for (const TMivoXMSnapshot::TPooledVoice& v : Snapshot.Voices)
        FModule->FVoices[static_cast<std::size_t>(v.Index)] = v.Voice;
}

bool TMivoXM::Play()
{
    Rewind();
#if MIVOXM_AUDIO_THREAD
    if (FModule->FLoaded && FThread.joinable())
        Resume();
#endif
    return FModule->FLoaded;
}

void TMivoXM::Tick()
{
    FHalt = false;
    FModule->Tick();
    UpdateTickLength();
}

void TMivoXM::ThreadMain()
{
    {
        std::unique_lock lock(FResumeLock);
        FResumed.wait(lock, [this] { return FRunning; });
    }
    RaiseThreadPriority(); // where the system refuses, the thread plays on as it is
    for (;;) {
        {
            std::lock_guard lock(FLock);
            if (FTerminated)
                return;
            ServiceDevice();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

void TMivoXM::ServiceDevice()
{
    for (int pass = 0; pass < kDeviceBuffers; ++pass) {
        TWaveHeader& h = FHeaders[static_cast<std::size_t>(FNextHeader)];
        if ((h.Flags.load(std::memory_order_acquire) & TWaveHeader::kDone) == 0)
            return;
        if (FWaveOut->Unprepare(h) == IWaveOut::kStillPlaying)
            return;
        h.Flags.fetch_and(~TWaveHeader::kDone, std::memory_order_acq_rel);
        FillBuffer(h.Data);
        FWaveOut->Prepare(h);
        if (FWaveOut->Write(h) != IWaveOut::kOk) {
            // The device did not take it: the buffer is free again (its sound is lost), and
            // the next pass tries again rather than waiting for it for ever.
            h.Flags.fetch_or(TWaveHeader::kDone, std::memory_order_acq_rel);
            return;
        }
        FNextHeader = (FNextHeader + 1) & 3;
    }
}

} // namespace mivoxm
