// Filter macros and the resonant two-pole filter's coefficients.
//
// A macro text this engine runs: "F0F0" (F's in either case), a two-digit hexadecimal
// command (00 cutoff, 01 resonance, 02 mode), then a two-digit value or "z" for the
// effect's parameter. Every other macro is ignored.
#include "xm/module/MivoXMModule.h"
#include "xm/playback/Arithmetic.h"
#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/NumberedEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mivoxm {
namespace {

// Digits 0..9 and upper-case A..F; anything else is not a digit (-1).
std::int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsF(char c) { return c == 'F' || c == 'f'; }

} // namespace

void TMivoXMChannel::RunMacro(std::int32_t Effect, std::int32_t Parameter)
{
    const bool smooth = Effect == fx::SmoothMacro;
    const char* config = FModule->FMidiConfig.data();
    if (FModule->FRules.Macros == TMacroReading::EveryMessage) {
        if (Parameter >= 128)
            RunMacroMessages(config + kFixedMacroBase + (Parameter & 127) * kMacroChars, Parameter & 255);
        else
            RunMacroMessages(config + kParameterMacroBase + (FActiveMacro & 15) * kMacroChars, Parameter);
        return;
    }
    if (Parameter >= 128)
        ExecuteMacro(config + kFixedMacroBase + (Parameter & 127) * kMacroChars, 0, smooth);
    else
        ExecuteMacro(config + kParameterMacroBase + (FActiveMacro & 15) * kMacroChars, Parameter, smooth);
}

void TMivoXMChannel::SetSmoothed(std::int32_t& Value, std::int32_t Target, bool Smooth)
{
    if (!Smooth) {
        Value = Target;
        return;
    }
    if (FTick == 0) {
        // At speed 0 (every tick a new row) the value is reached at once.
        const std::int32_t speed = FModule->FSpeed == 0 ? 1 : FModule->FSpeed;
        FSmoothStart = static_cast<float>(Value);
        FSmoothStep = (static_cast<float>(Target) - FSmoothStart) / static_cast<float>(speed);
    }
    // The two stored values are single precision; the value between them is computed exactly.
    Value = RoundHalfEven((FTick + 1) * static_cast<double>(FSmoothStep) + static_cast<double>(FSmoothStart));
}

void TMivoXMChannel::ExecuteMacro(const char* Macro, std::int32_t Value, bool Smooth)
{
    if (!(IsF(Macro[0]) && Macro[1] == '0' && IsF(Macro[2]) && Macro[3] == '0'))
        return;
    std::int32_t command = -1;
    if (HexDigit(Macro[4]) >= 0)
        command = HexDigit(Macro[4]) * 16;
    if (HexDigit(Macro[5]) >= 0)
        command += HexDigit(Macro[5]);
    if (command == -1)
        return;
    std::int32_t v;
    if (Macro[6] == 'Z' || Macro[6] == 'z')
        v = Value;
    else
        v = std::max(HexDigit(Macro[6]), 0) * 16 + std::max(HexDigit(Macro[7]), 0);

    switch (command) {
    case 0: {
        const std::int32_t old = FCutoff;
        if (v < 128)
            SetSmoothed(FCutoff, v, Smooth);
        const bool stereo = FModule->OutputChannels() == 2;
        if (FVolume > 0 || std::abs(std::int64_t{old} - FCutoff) < 16 || !FFilterActive || FRampVolumeLeft == 0 ||
            (FRampVolumeRight == 0 && stereo))
            SetupFilter(!FFilterActive);
        break;
    }
    case 1:
        if (v < 128)
            SetSmoothed(FResonance, v, Smooth);
        SetupFilter(!FFilterActive);
        break;
    case 2:
        if (v < 32) {
            FFilterMode = v / 16;
            SetupFilter(!FFilterActive);
        }
        break;
    default: break;
    }
}

std::int32_t TMivoXMModule::CutoffToFrequency(std::int32_t Cutoff, std::int32_t Modifier) const
{
    const std::int32_t c = std::clamp(Cutoff, 0, 127);
    const double d = FExtendedFilterRange ? 10240.0 : 12288.0;
    const float e = static_cast<float>(c * (static_cast<double>(Modifier) + 256.0) / d + 0.25);
    const float power = std::exp2(e);
    const float product = 110.0f * power;
    const std::int32_t f = RoundHalfEven(product);
    if (f < 120)
        return 120;
    if (f > 20000)
        return 20000;
    if (std::int64_t{FSampleRate} < 2 * std::int64_t{f})
        return FSampleRate / 2;
    return f;
}

void TMivoXMChannel::SetupFilter(bool ResetHistory)
{
    FResonance = std::clamp(FResonance, 0, 127);
    const std::int32_t rate = FModule->FSampleRate;
    const double fc = FModule->CutoffToFrequency(FCutoff, 256);
    // Without an output rate (or a cutoff of 0 Hz) there is no filter to compute.
    if (rate > 0 && fc > 0) {
        const double w = (6.28318530716 / rate) * fc;
        const double g = 2.0 * static_cast<double>(static_cast<float>(std::pow(10.0, -(FResonance * 0.1875) / 20.0)));
        double d = (1.0 - g) * w;
        if (d > 2.0)
            d = 2.0;
        d = (g - d) / w;
        const double e = 1.0 / (w * w);
        const double h = 1.0 + d + e;
        const double a = 1.0 / h;
        const double b0 = (2.0 * e + d) / h;
        const double b1 = -e / h;
        if (FFilterMode == 0 || FFilterMode == 1) {
            FFilterA0 = RoundHalfEven((FFilterMode == 0 ? a : 1.0 - a) * 4096.0);
            FFilterB0 = RoundHalfEven(b0 * 4096.0);
            FFilterB1 = RoundHalfEven(b1 * 4096.0);
        }
    }
    if (ResetHistory)
        FFilterHistory.fill(0);
    FFilterActive = true;
}

} // namespace mivoxm
