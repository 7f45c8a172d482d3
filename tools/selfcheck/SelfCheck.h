// The self-checks of the trackers' behaviour test modules: render a module as a player hears
// it (44100 Hz, stereo, the module's own panning) and measure how far it is from the check it
// was made for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mivoxm::selfcheck {

enum class TCheck {
    Equal,    // "L=R": the left side plays the notes, the right the tracker's recording of them
    Opposite, // "L=-R": the recording stored inverted, so the two cancel in the sum
    Quiet,    // "quiet": correct playback stays silent
    Listen,   // "listen": a person listens; nothing is measured
};

std::optional<TCheck> ParseCheck(const std::string& Text);
const char* CheckName(TCheck Check);

// Interleaved stereo frames of a rendered module, as floats (1.0 full scale).
struct TRender {
    std::vector<float> Frames;
    bool Loaded = false;
};

// Renders Seconds of the module (less where the song ends first) at 44100 Hz, stereo, the
// stereo separation at 100 % (the panning as the module has it), before clipping.
TRender RenderModule(std::span<const std::uint8_t> Module, double Seconds);

// E[S^2] / (E[M^2] + E[S^2]) with M = (L+R)/2, S = (L-R)/2: the share of the energy left over
// where the two sides should be equal. Silence answers 1: a render that plays nothing
// proves nothing.
double EqualResidual(std::span<const float> Frames);
// E[M^2] / (E[M^2] + E[S^2]): the same where the sides should cancel (1 for silence).
double OppositeResidual(std::span<const float> Frames);
// The RMS level of both sides in dBFS (-inf for silence).
double RmsDbfs(std::span<const float> Frames);

enum class TVerdict { Pass, Fail, Listen, Unloadable };
const char* VerdictName(TVerdict Verdict);

struct TOutcome {
    TVerdict Verdict = TVerdict::Listen;
    double Figure = 0.0; // the residual share, or the RMS in dBFS for a quiet check
    bool Silent = false; // the render held nothing but zeros
};

// A residual passes at or below max(0.01, 2 * Reference); a quiet check below -50 dBFS.
TOutcome Judge(TCheck Check, double Reference, const TRender& Render);

} // namespace mivoxm::selfcheck
