// Block rendering: ticks at exact frame positions, mixing between them, click removal and
// the conversion to 16-bit samples.
#include "xm/mixer/MivoXM.h"

#include "xm/playback/MivoXMChannel.h"

#include <algorithm>

namespace mivoxm {

void TMivoXM::UpdateTickLength()
{
    if (FModule->FTempo == 0)
        FModule->FTempo = 125;
    FTickLength = static_cast<std::int32_t>(static_cast<std::uint32_t>(FSampleRate) * 640u /
                                            (static_cast<std::uint32_t>(FModule->FTempo) * 256u));
    FTickRemaining = FTickLength;
    FModule->FTickSamples = FTickLength;
}

void TMivoXM::FillBuffer(std::int16_t* Buffer)
{
    FMixTarget = FMixBuffer.data();
    std::fill(FMixBuffer.begin(), FMixBuffer.end(), 0);
    std::int32_t done = 0;
    while (done < FBufferLength) {
        if (FTickRemaining == 0)
            Tick();
        done += MixBlock(done, FTickRemaining);
    }
    for (std::size_t i = 0; i < FMixBuffer.size(); ++i) {
        std::int32_t q = FMixBuffer[i] / 2048;
        if (FClipping)
            q = std::clamp(q, -32768, 32767);
        Buffer[i] = static_cast<std::int16_t>(q); // without clipping: the low 16 bits
    }
}

std::int32_t TMivoXM::MixBlock(std::int32_t Offset, std::int32_t Count)
{
    std::int32_t n = Count;
    if (std::int64_t{Offset} + Count > FBufferLength)
        n = std::max(FBufferLength - Offset, 0);
    if (n <= 0)
        return 0;
    FTickRemaining -= n;
    const std::int32_t channels = std::clamp(FModule->FChannelCount, 0, static_cast<std::int32_t>(FModule->FChannels.size()));
    for (std::int32_t c = 0; c < channels; ++c)
        MixChannel(*FModule->FChannels[static_cast<std::size_t>(c)], Offset, n);
    ApplyDeclick(Offset, n);
    return n;
}

void TMivoXM::ApplyDeclick(std::int32_t Offset, std::int32_t Count)
{
    const std::int32_t d = FDeclickDivisor;
    std::int32_t left = FModule->FDeclickLeft;
    std::int32_t right = FModule->FDeclickRight;
    std::int32_t* out = FMixTarget + static_cast<std::ptrdiff_t>(Offset) * FOutputChannels;
    if (FOutputChannels == 2) {
        if (left == 0 && right == 0)
            return;
        for (std::int32_t i = 0; i < Count; ++i) {
            out[2 * i] = WrapAdd(out[2 * i], left);
            out[2 * i + 1] = WrapAdd(out[2 * i + 1], right);
            left -= left / d;
            right -= right / d;
        }
    } else {
        if (left == 0)
            return;
        for (std::int32_t i = 0; i < Count; ++i) {
            out[i] = WrapAdd(out[i], left);
            left -= left / d;
        }
    }
    FModule->FDeclickLeft = left;
    FModule->FDeclickRight = right;
}

} // namespace mivoxm
