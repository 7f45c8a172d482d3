// TMivoXM: the music engine. Owns the module, the interpolation tables, the mixing
// buffer, four device buffers, the wave-output device, one lock and the audio thread.
//
// Threads:
//  - The caller's thread creates the engine, loads into FModule, calls Play and finally
//    destroys the engine. Calls made while the audio thread runs (Play, Clear, loads)
//    must hold Lock() around them.
//  - The audio thread, resumed by Play, loops: lock, refill finished device buffers in
//    ring order (sequencer ticks and mixing), unlock, sleep 50 ms. It allocates nothing
//    and blocks on nothing but the lock and its sleep.
//  - FModule->FMasterVolume and the channels' FNote, FVolume and FInstrumentNumber may be
//    read or written from another thread without the lock.
#pragma once

// Built without its audio thread (MIVOXM_AUDIO_THREAD 0, as for the web page, which drives
// the engine itself), or made without a device, the engine starts no thread and Play only
// rewinds: the caller renders with FillBuffer or Render.
#ifndef MIVOXM_AUDIO_THREAD
#define MIVOXM_AUDIO_THREAD 1
#endif

#include "xm/mixer/Interpolation.h"
#include "xm/mixer/InterpolationTables.h"
#include "xm/mixer/WaveOut.h"
#include "xm/module/MivoXMModule.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mivoxm {

class TMivoXMVoice;
class TEffectVoices;
struct TMivoXMSnapshot;

// What the engine itself changes while it renders, between two calls of Render: where the
// next tick starts. One value, copied whole by snapshots (TMivoXMSnapshot) and made fresh by
// Rewind; a rendering field of the engine that lives from one Render to the next belongs here.
struct TMivoXMRenderState {
    std::int32_t FTickLength = 0;
    std::int32_t FTickRemaining = 0; // frames of the current tick still to mix
    std::int64_t FFramePosition = 0; // frames rendered since Rewind: where the next tick starts
    bool FHalt = false;              // set by a row observer during a tick: Render may stop there
};

class TMivoXM : public TMivoXMRenderState {
public:
    static constexpr int kDeviceBuffers = 4;
    static constexpr std::chrono::milliseconds kPollInterval{50};
    // Output rates outside these bounds are brought inside them: far lower rates would
    // give volume ramps and ticks of no frames, far higher ones overflowing 32.32 steps.
    static constexpr std::int32_t kMinSampleRate = 1000;
    static constexpr std::int32_t kMaxSampleRate = 384000;

    // SampleRate 0 means 44100. Device null: no output and no audio thread; the caller
    // drives FillBuffer or Render directly (offline rendering, the C interface).
    TMivoXM(std::int32_t SampleRate, std::int32_t BufferLength, bool Stereo, std::unique_ptr<IWaveOut> Device = nullptr);
    TMivoXM(const TMivoXM&) = delete;
    TMivoXM& operator=(const TMivoXM&) = delete;
    virtual ~TMivoXM();

    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    // BasicLockable, so that std::lock_guard and std::scoped_lock take the engine's lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    void Clear() { FModule->Clear(); }
    // Back to the song's start and resume the audio thread; answers whether a module is loaded.
    bool Play();
    // Play without the thread: the song's start, ready for FillBuffer to be driven directly.
    void Rewind();
    void Tick();
    void UpdateTickLength();

    // Renders the next FBufferLength frames (FOutputChannels samples each) into Buffer.
    void FillBuffer(std::int16_t* Buffer);
    // Renders the next Frames frames, at most FBufferLength: the output does not depend on
    // how the frames are asked for. With StopAtHalt, stops before the first frame of a tick
    // during which a row observer set FHalt (the song's end), so that the caller can act
    // there; answers the frames rendered.
    std::int32_t Render(std::int16_t* Buffer, std::int32_t Frames, bool StopAtHalt = false);
    // The same frames as Render, as floats: each value is what Render would saturate or wrap
    // to 16 bits, divided by 32768, before that (so beyond -1..1 where Render clips).
    std::int32_t Render(float* Buffer, std::int32_t Frames, bool StopAtHalt = false);
    // The whole playing state (module, played channels, tick clock, click removal) copied
    // into Snapshot, or put back from one this engine took with the same module loaded.
    void Save(TMivoXMSnapshot& Snapshot) const;
    void Restore(const TMivoXMSnapshot& Snapshot);
    // Frames of one tick at the given output rate and tempo (0 counts as 125), played Factor /
    // 65536 times as fast (16.16; the unit factor gives the tempo's own length).
    static std::int32_t TickLength(std::int32_t SampleRate, std::int32_t Tempo, std::int32_t Factor = 65536);

    std::int32_t FSampleRate = 0;
    std::int32_t FOutputChannels = 2;
    std::int32_t FBufferBytes = 0;
    TWaveFormat FWaveFormat;
    std::unique_ptr<IWaveOut> FWaveOut;
    std::int32_t FNextHeader = 0;
    std::vector<std::int32_t> FMixBuffer;
    std::unique_ptr<TMivoXMCubicSpline> FCubicSpline;
    std::unique_ptr<TMivoXMWindowedFIR> FWindowedFIR;
    std::int32_t FDeclickDivisor = 2;
    std::int32_t FBufferLength = 0;
    std::int32_t FRenderLength = 0;  // the frames the current Render fills
    std::unique_ptr<TMivoXMModule> FModule;
    std::uint8_t FInterpolation = kWindowedFIR;
    bool FClipping = true;
    // The stereo image of the final mix, in percent: 0 both sides their mean, 100 as mixed
    // (the default: the mix is left alone), up to 200 the sides' difference doubled.
    std::int32_t FStereoSeparation = 100;
    // Each channel's FLevel is measured on every Render (off by default: it costs a pass over
    // the sample values each voice reads).
    bool FMeasureLevels = false;
    // Sound effects mixed after the song's voices (xm/playback/EffectVoices.h), not owned: null
    // for none. They are no part of the playing state (snapshots neither keep nor restore them).
    TEffectVoices* FEffects = nullptr;

private:
    friend struct TMivoXMTestAccess; // the tests' way to the steps below

    std::int32_t MixFrames(std::int32_t Frames, bool StopAtHalt);
    void ApplySeparation(std::int32_t Frames);
    std::int32_t MixBlock(std::int32_t Offset, std::int32_t Count);
    void ApplyDeclick(std::int32_t Offset, std::int32_t Count);
    void MixVoice(TMivoXMVoice& Voice, std::int32_t Offset, std::int32_t Count);
    void MixEffects(std::int32_t Offset, std::int32_t Count);

    std::array<TWaveHeader, kDeviceBuffers> FHeaders;
    std::int32_t* FMixTarget = nullptr;
    const struct TMixerTables* FMixers = nullptr; // the voice mixers for this processor

    void ThreadMain();
    void ServiceDevice();
    void Resume();
    struct TSelection;
    void SelectMixer(const TMivoXMVoice& Voice, TSelection& Selection) const;
    std::int32_t SpanToBoundary(TMivoXMVoice& Voice, std::int32_t Wanted) const;

    // A voice that ends inside a stretch hands its click-removal offset over at the frame
    // after its last one; the stretch's click removal adds it from there. One per voice.
    struct TDeclickHandover {
        std::int32_t Frame, Left, Right;
    };
    void HandOverDeclick(TMivoXMVoice& Voice, std::int32_t Frame);
    void DeclickRun(std::int32_t Offset, std::int32_t Count);
    std::array<TDeclickHandover, 256> FHandovers{};
    std::size_t FHandoverCount = 0;

    std::vector<std::vector<std::int16_t>> FDeviceData; // the four buffers' samples
    std::mutex FLock;
    bool FTerminated = false;            // under FLock
    std::mutex FResumeLock;
    std::condition_variable FResumed;
    bool FRunning = false;               // under FResumeLock: the thread may run
    std::thread FThread;
};

} // namespace mivoxm
