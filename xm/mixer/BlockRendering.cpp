// Block rendering: ticks at exact frame positions, mixing between them, click removal and
// the conversion to 16-bit samples.
#include "xm/mixer/MivoXM.h"

#include "xm/mixer/FramePathAvx2.h"
#include "xm/mixer/VoiceMixer.h"

#include "xm/playback/MivoXMChannel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mivoxm {

std::int32_t TMivoXM::TickLength(std::int32_t SampleRate, std::int32_t Tempo, std::int32_t Factor)
{
    const auto tempo = static_cast<std::uint32_t>(Tempo == 0 ? 125 : Tempo);
    if (Factor == TMivoXMModule::kUnitFactor)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(SampleRate) * 640u / (tempo * 256u));
    // The same quotient with the factor in it, in 64 bits (the unit factor gives the line above).
    const std::uint64_t factor = static_cast<std::uint64_t>(std::clamp(Factor, 1, 1 << 20));
    return static_cast<std::int32_t>(std::max<std::uint64_t>(
        std::uint64_t{static_cast<std::uint32_t>(SampleRate)} * 640u * TMivoXMModule::kUnitFactor / (tempo * 256u * factor), 1));
}

void TMivoXM::UpdateTickLength()
{
    if (FModule->FTempo == 0)
        FModule->FTempo = 125;
    FTickLength = TickLength(FSampleRate, FModule->FTempo, FModule->FTempoFactor);
    FTickRemaining = FTickLength;
    FModule->FTickSamples = FTickLength;
}

namespace {

// Converts the mixing buffer to 16-bit samples (v / kUnitVolume, rounded toward zero, saturated or
// wrapped) and leaves it cleared for the next buffer.
template <bool Clip>
void ConvertAndClear(std::int32_t* __restrict Mix, std::int16_t* __restrict Out, std::size_t Count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    {
        // Eight values at a time; packing with signed saturation is the clipping (without
        // clipping, each quotient is first narrowed to its low 16 bits).
        const __m128i zero = _mm_setzero_si128();
        auto quotient = [](__m128i v) {
            constexpr int shift = std::countr_zero(static_cast<unsigned>(kUnitVolume)); // v / 2^shift
            static_assert(kUnitVolume == 1 << shift);
            const __m128i bias = _mm_srli_epi32(_mm_srai_epi32(v, 31), 32 - shift); // 2^shift - 1 for negatives
            const __m128i q = _mm_srai_epi32(_mm_add_epi32(v, bias), shift);
            return Clip ? q : _mm_srai_epi32(_mm_slli_epi32(q, 16), 16);
        };
        for (; i + 8 <= Count; i += 8) {
            auto* in = reinterpret_cast<__m128i*>(Mix + i);
            const __m128i low = quotient(_mm_loadu_si128(in));
            const __m128i high = quotient(_mm_loadu_si128(in + 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), _mm_packs_epi32(low, high));
            _mm_storeu_si128(in, zero);
            _mm_storeu_si128(in + 1, zero);
        }
    }
#endif
    for (; i < Count; ++i) {
        std::int32_t q = Mix[i] / kUnitVolume;
        if constexpr (Clip)
            q = q < -32768 ? -32768 : q > 32767 ? 32767 : q;
        Out[i] = static_cast<std::int16_t>(q); // without clipping: the low 16 bits
        Mix[i] = 0;
    }
}

} // namespace

void TMivoXM::FillBuffer(std::int16_t* Buffer)
{
    Render(Buffer, FBufferLength);
}

std::int32_t TMivoXM::MixFrames(std::int32_t Frames, bool StopAtHalt)
{
    // The mixing buffer is all zeros here: it starts so and every conversion clears what it
    // converts.
    FRenderLength = std::clamp(Frames, 0, FBufferLength);
    FMixTarget = FMixBuffer.data();
    if (FMeasureLevels) {
        const std::int32_t channels = FModule->PlayedChannels();
        for (std::int32_t c = 0; c < channels; ++c)
            FModule->FChannels[static_cast<std::size_t>(c)]->FLevel = 0;
        for (std::int32_t v = 0; v < FModule->FVoicesInUse; ++v)
            FModule->FVoices[static_cast<std::size_t>(v)].FLevel = 0;
    }
    std::int32_t done = 0;
    while (done < FRenderLength) {
        if (FTickRemaining == 0) {
            Tick();
            if (StopAtHalt && FHalt)
                break; // the tick has run; its frames are mixed by the next Render
        }
        done += MixBlock(done, FTickRemaining);
    }
    if (FOutputChannels == 2 && FStereoSeparation != 100)
        ApplySeparation(done);
    return done;
}

void TMivoXM::ApplySeparation(std::int32_t Frames)
{
    // L' = mean + difference / 2 * separation / 100, in 64 bits, then saturated back to the
    // mixing buffer's range: (L (100 + s) + R (100 - s)) / 200.
    const std::int64_t s = std::clamp(FStereoSeparation, 0, 200);
    auto side = [s](std::int64_t Own, std::int64_t Other) {
        const std::int64_t v = (Own * (100 + s) + Other * (100 - s)) / 200;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    std::int32_t* mix = FMixBuffer.data();
    for (std::int32_t i = 0; i < Frames; ++i) {
        const std::int32_t left = mix[2 * i], right = mix[2 * i + 1];
        mix[2 * i] = side(left, right);
        mix[2 * i + 1] = side(right, left);
    }
}

std::int32_t TMivoXM::Render(std::int16_t* Buffer, std::int32_t Frames, bool StopAtHalt)
{
    const std::int32_t done = MixFrames(Frames, StopAtHalt);
    const auto samples = static_cast<std::size_t>(done) * static_cast<std::size_t>(FOutputChannels);
#if MIVOXM_HAVE_AVX2
    if (FMixers == &SimdMixers) {
        if (FClipping)
            frames::ConvertAndClearAvx2<true>(FMixBuffer.data(), Buffer, samples);
        else
            frames::ConvertAndClearAvx2<false>(FMixBuffer.data(), Buffer, samples);
        return done;
    }
#endif
    if (FClipping)
        ConvertAndClear<true>(FMixBuffer.data(), Buffer, samples);
    else
        ConvertAndClear<false>(FMixBuffer.data(), Buffer, samples);
    return done;
}

std::int32_t TMivoXM::Render(float* Buffer, std::int32_t Frames, bool StopAtHalt)
{
    const std::int32_t done = MixFrames(Frames, StopAtHalt);
    const auto samples = static_cast<std::size_t>(done) * static_cast<std::size_t>(FOutputChannels);
    std::int32_t* mix = FMixBuffer.data();
    for (std::size_t i = 0; i < samples; ++i) {
        // The 16-bit path's value before it saturates: a whole number well inside a float's
        // exact range, scaled by a power of two, so the division is exact.
        Buffer[i] = static_cast<float>(mix[i] / kUnitVolume) / 32768.0f;
        mix[i] = 0;
    }
    return done;
}

std::int32_t TMivoXM::MixBlock(std::int32_t Offset, std::int32_t Count)
{
    std::int32_t n = Count;
    if (std::int64_t{Offset} + Count > FRenderLength)
        n = std::max(FRenderLength - Offset, 0);
    if (n <= 0)
        return 0;
    FTickRemaining -= n;
    FFramePosition += n;
    // The channels' voices, then the background voices, then the program's sound effects.
    const std::int32_t channels = FModule->PlayedChannels();
    for (std::int32_t c = 0; c < channels; ++c)
        MixVoice(*FModule->FChannels[static_cast<std::size_t>(c)], Offset, n);
    for (std::int32_t v = 0; v < FModule->FVoicesInUse; ++v)
        MixVoice(FModule->FVoices[static_cast<std::size_t>(v)], Offset, n);
    if (FEffects)
        MixEffects(Offset, n);
    ApplyDeclick(Offset, n);
    return n;
}

void TMivoXM::HandOverDeclick(TMivoXMVoice& Voice, std::int32_t Frame)
{
    if (FHandoverCount < FHandovers.size())
        FHandovers[FHandoverCount++] = {Frame, Voice.FDeclickLeft, Voice.FDeclickRight};
    Voice.FDeclickLeft = Voice.FDeclickRight = 0;
}

void TMivoXM::ApplyDeclick(std::int32_t Offset, std::int32_t Count)
{
    // The running offsets from the stretch's start, each handed-over one from its frame on.
    const auto handovers = std::span(FHandovers).first(FHandoverCount);
    std::sort(handovers.begin(), handovers.end(), [](const auto& a, const auto& b) { return a.Frame < b.Frame; });
    std::int32_t at = Offset;
    for (const TDeclickHandover& h : handovers) {
        const std::int32_t frame = std::clamp(h.Frame, at, Offset + Count);
        DeclickRun(at, frame - at);
        FModule->FDeclickLeft = WrapAdd(FModule->FDeclickLeft, h.Left);
        FModule->FDeclickRight = WrapAdd(FModule->FDeclickRight, h.Right);
        at = frame;
    }
    FHandoverCount = 0;
    DeclickRun(at, Offset + Count - at);
}

void TMivoXM::DeclickRun(std::int32_t Offset, std::int32_t Count)
{
    const std::int32_t d = FDeclickDivisor;
    std::int32_t left = FModule->FDeclickLeft;
    std::int32_t right = FModule->FDeclickRight;
    const std::int32_t step = FOutputChannels;
    std::int32_t* out = FMixTarget + static_cast<std::ptrdiff_t>(Offset) * step;
    if (left == 0 && (step == 1 || right == 0))
        return;
    // While an offset still shrinks (its magnitude at least d), frame by frame; once both
    // have come to rest, they stay as they are and are simply added.
    std::int32_t i = 0;
#if MIVOXM_HAVE_AVX2
    if (FMixers == &SimdMixers && step == 2 && std::has_single_bit(static_cast<unsigned>(d)))
        i = frames::DecayOffsetsAvx2(out, Count, std::countr_zero(static_cast<unsigned>(d)), left, right);
#endif
    for (; i < Count && (left <= -d || left >= d || (step == 2 && (right <= -d || right >= d))); ++i) {
        out[i * step] = WrapAdd(out[i * step], left);
        left -= left / d;
        if (step == 2) {
            out[i * 2 + 1] = WrapAdd(out[i * 2 + 1], right);
            right -= right / d;
        }
    }
#if MIVOXM_HAVE_AVX2
    if (FMixers == &SimdMixers) {
        frames::AddRestingOffsetsAvx2(out + static_cast<std::ptrdiff_t>(i) * step, Count - i, step, left, right);
        i = Count;
    }
#endif
    if (step == 2) {
        for (; i < Count; ++i) {
            out[i * 2] = WrapAdd(out[i * 2], left);
            out[i * 2 + 1] = WrapAdd(out[i * 2 + 1], right);
        }
    } else {
        for (; i < Count; ++i)
            out[i] = WrapAdd(out[i], left);
    }
    FModule->FDeclickLeft = left;
    FModule->FDeclickRight = right;
}

} // namespace mivoxm
