// Sound effects beside the song: starting, stopping and fading them, and their ticks.
#include "xm/playback/EffectVoices.h"

#include "xm/module/MivoXMInstrument.h"
#include "xm/module/MivoXMModule.h"

#include <algorithm>
#include <cstdlib>

namespace mivoxm {

// Builds the new voices in a local vector and moves them in at the end, and Count outside
// 0..kMaxVoices is clamped: 100 gives 64 voices, -3 gives none.
void TEffectVoices::Allocate(std::int32_t Count, TMivoXMModule& Module)
{
    std::vector<TEffectVoice> voices;
    voices.reserve(static_cast<std::size_t>(std::clamp(Count, 0, kMaxVoices)));
    for (std::int32_t i = 0; i < std::clamp(Count, 0, kMaxVoices); ++i)
        voices.emplace_back(Module);
    FVoices = std::move(voices);
}

// One tick is a fiftieth of a second in frames, so 44100 Hz gives 882; rates below 50 still give
// 1.
std::int32_t TEffectVoices::TickLength(const TMivoXMModule& Module) const
{
    return std::max(Module.FSampleRate / 50, 1);
}

std::int32_t TEffectVoices::Start(TMivoXMModule& Module, const TMivoXMSample& Sample, const TMivoXMInstrument* Instrument,
                                  std::int64_t Increment, std::int32_t Volume, std::int32_t Panning,
                                  std::int32_t SampleVolume)
{
    // A free voice, else the oldest.
    std::size_t slot = 0;
    // Stops at the first inactive voice; until then slot follows the smallest Started, so active
    // voices started 5, 3, 7 pick index 1.
    for (std::size_t i = 0; i < FVoices.size(); ++i) {
        if (!FVoices[i].Voice.FActive) {
            slot = i;
            break;
        }
        if (FVoices[i].Started < FVoices[slot].Started)
            slot = i;
    }
    TEffectVoice& e = FVoices[slot];
    if (e.Voice.FActive) { // its last level goes to click removal, as a cut note's does
        // Its pending levels go to the module the voice was last pointed at, which need not be
        // Module.
        TMivoXMModule& m = *e.Voice.FModule;
        m.FDeclickLeft = WrapAdd(m.FDeclickLeft, e.Voice.FDeclickLeft);
        m.FDeclickRight = WrapAdd(m.FDeclickRight, e.Voice.FDeclickRight);
    }
    // Resets every field, so no fade, envelope position or id carries over from the cut sound;
    // Instrument, InstrumentSample and BankSample stay 0, -1, -1, which Repoint and Drop read as
    // the owner's sample.
    e = TEffectVoice(Module);
    // Both counters only grow, so a reused slot gets a new id and becomes the newest.
    e.Serial = ++FSerial;
    e.Started = ++FStarts;
    e.Volume = std::clamp(Volume, 0, 64);
    e.Panning = std::clamp(Panning, 0, 255);
    e.SampleVolume = std::clamp(SampleVolume, 0, 64);
    TMivoXMVoice& v = e.Voice;
    v.FActive = true;
    v.FSample = &Sample;
    v.FInstrument = Instrument;
    v.FIncrement = Increment;
    v.FFadeout = kFadeoutFull;
    // Without an instrument, or with envelope style None, the envelope pointers stay null, and
    // Repoint reads that as a voice without envelopes.
    if (Instrument && Module.FRules.Envelopes != TEnvelopeStyle::None) {
        v.FVolumeEnvelope.FEnvelope = &Instrument->FVolumeEnvelope;
        v.FPanningEnvelope.FEnvelope = &Instrument->FPanningEnvelope;
        v.FVolumeEnvelope.SetPosition(0);
        v.FPanningEnvelope.SetPosition(0);
        v.FVolumeEnvelope.FHeld = v.FPanningEnvelope.FHeld = true;
    }
    return static_cast<std::int32_t>(slot);
}

void TEffectVoices::Stop(std::int32_t Index)
{
    TEffectVoice& e = FVoices[static_cast<std::size_t>(Index)];
    if (!e.Voice.FActive)
        return;
    // Zeroing the fades and ticking at once makes the planned volume 0, so the ramp to silence
    // starts now rather than at the next tick; FadeStep 0 selects the song's ramp length.
    e.Fade = 0;
    e.FadeStep = 0;
    e.Voice.FFadeout = 0;
    Tick(e); // plans the ramp to silence now; the mixer ends the voice where it arrives
    // Restarts the tick clock, so the next tick comes a full tick after this one.
    e.TickRemaining = TickLength(*e.Voice.FModule);
}

void TEffectVoices::FadeOut(std::int32_t Index, std::int32_t Frames)
{
    TEffectVoice& e = FVoices[static_cast<std::size_t>(Index)];
    // An inactive voice, or one whose Fade is already 0, is left as it is.
    if (!e.Voice.FActive || e.Fade == 0)
        return;
    // The step is rounded up, so Fade reaches 0 within the ticks: Frames 4410 at 44100 Hz is 5
    // ticks, and a Fade of 1000 falls by 200 each tick.
    const std::int64_t ticks = std::max<std::int64_t>(Frames / TickLength(*e.Voice.FModule), 1);
    e.FadeStep = static_cast<std::int32_t>(std::max<std::int64_t>((e.Fade + ticks - 1) / ticks, 1));
}

void TEffectVoices::Drop(const TMivoXMSample* Sample)
{
    // With Sample null, only voices with a bank or instrument sample index are dropped, and the
    // owner's samples (both -1) keep playing.
    for (TEffectVoice& e : FVoices)
        if (e.Voice.FActive && (Sample ? e.Voice.FSample == Sample : e.BankSample >= 0 || e.InstrumentSample >= 0)) {
            e.Voice.FActive = false;
            e.Voice.FSample = nullptr;
            e.Voice.FInstrument = nullptr;
        }
}

void TEffectVoices::Repoint(TMivoXMModule& Module)
{
    for (TEffectVoice& e : FVoices) {
        TMivoXMVoice& v = e.Voice;
        v.FModule = &Module;
        if (e.Instrument <= 0 && e.BankSample < 0)
            continue; // the owner's sample: unchanged
        const TMivoXMInstrument* in = e.Instrument > 0 ? Module.FInstruments[static_cast<std::size_t>(e.Instrument)].get() : nullptr;
        const TMivoXMSample* s = nullptr;
        // The bank index comes first; an index beyond the new copy's sizes leaves s null, and the
        // voice is then silenced.
        if (e.BankSample >= 0 && static_cast<std::size_t>(e.BankSample) < Module.FSampleBank.size())
            s = Module.FSampleBank[static_cast<std::size_t>(e.BankSample)].get();
        else if (in && e.InstrumentSample >= 0 && static_cast<std::size_t>(e.InstrumentSample) < in->FSamples.size())
            s = in->FSamples[static_cast<std::size_t>(e.InstrumentSample)].get();
        // Envelopes are attached again only if the voice had them, taken from the new copy's
        // instrument.
        const bool envelopes = v.FVolumeEnvelope.FEnvelope != nullptr;
        v.FInstrument = in;
        v.FSample = s;
        v.FVolumeEnvelope.FEnvelope = envelopes && in ? &in->FVolumeEnvelope : nullptr;
        v.FPanningEnvelope.FEnvelope = envelopes && in ? &in->FPanningEnvelope : nullptr;
        if (!s)
            v.FActive = false;
    }
}

void TEffectVoices::Tick(TEffectVoice& Effect) const
{
    TMivoXMVoice& v = Effect.Voice;
    if (!v.FActive)
        return;
    const TMivoXMModule& m = *v.FModule;
    if (v.FInstrument) {
        v.ProcessEnvelopes(); // (the pitch envelope's delta is not heard: effects keep their pitch)
    } else {
        // Neutral values: 64 is full volume and 32 is centre panning.
        v.FVolumeEnvelopeValue = 64;
        v.FPanningEnvelopeValue = 32;
    }
    // Fade falls by FadeStep each tick and stops at 0, and only then is the fade-out zeroed.
    if (Effect.FadeStep > 0) {
        Effect.Fade = std::max(Effect.Fade - Effect.FadeStep, 0);
        if (Effect.Fade == 0)
            v.FFadeout = 0; // the mixer ends the voice once its ramp reaches silence
    }
    // The final volume on the song's scale (kUnitVolume passes a sample at unit gain).
    std::int64_t f = kUnitVolume;
    // Each factor scales by its fraction in 64-bit integers, truncating, so Volume 32 and
    // SampleVolume 32 give a quarter of kUnitVolume before envelope, fade-out and Fade.
    f = f * Effect.Volume / 64;
    f = f * Effect.SampleVolume / 64;
    f = f * std::clamp(v.FVolumeEnvelopeValue, 0, 64) / 64;
    f = f * std::clamp(v.FFadeout, 0, kFadeoutFull) / kFadeoutFull;
    f = f * Effect.Fade / kFadeoutFull;
    const auto volume = static_cast<std::int32_t>(f);
    v.FFinalVolume = volume;
    const std::int32_t pan = Effect.Panning;
    const std::int32_t envelope = std::clamp(v.FPanningEnvelopeValue, 0, 64);
    const std::int32_t p = TMivoXMVoice::EnvelopedPanning(pan, envelope);
    v.FFinalPanning = p;
    // A fade ramps across the whole tick; anything else over the song's ramp.
    const std::int32_t tick = TickLength(m);
    // During a fade the ramp spans the whole tick, so the level falls linearly; otherwise the
    // song's ramp, capped at one tick.
    const std::int32_t r = Effect.FadeStep > 0 ? tick : std::min(m.FVolumeRampSamples, tick);
    // Stereo splits the volume by p: p 0 gives left 255*volume/255, the full volume, and right 0,
    // while p 255 gives left 0 and right 255*volume/256.
    if (m.OutputChannels() == 1)
        v.PlanVolumeRamps(volume, 0, false, r);
    else
        v.PlanVolumeRamps((255 - p) * volume / 255, p * volume / 256, true, r);
}

} // namespace mivoxm
