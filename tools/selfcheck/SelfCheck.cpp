/*
 * Turns a test module into a verdict. RenderModule plays the module through the public C API into
 * interleaved float stereo, and Judge reduces the frames to one figure and compares it with a
 * bound. The equal and opposite checks share EnergiesOf, which splits each frame into mid and
 * side, and the quiet check uses RmsDbfs.
 */
#include "tools/selfcheck/SelfCheck.h"

#include <mivoxm/mivoxm.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace mivoxm::selfcheck {

namespace {

constexpr int kRate = 44100;

struct TEnergies {
    double Mid = 0.0;  // sum of M^2
    double Side = 0.0; // sum of S^2
};

TEnergies EnergiesOf(std::span<const float> Frames)
{
    TEnergies e;
    // Frames are interleaved left, right; the bound walks whole pairs, so an odd last sample is
    // ignored.
    for (std::size_t i = 0; i + 1 < Frames.size(); i += 2) {
        const double l = Frames[i], r = Frames[i + 1];
        // Equal sides, say 0.5 and 0.5, give m = 0.5 and s = 0, so all their energy is mid; sides
        // of 0.5 and -0.5 give all side.
        const double m = (l + r) / 2, s = (l - r) / 2;
        e.Mid += m * m;
        e.Side += s * s;
    }
    return e;
}

} // namespace

std::optional<TCheck> ParseCheck(const std::string& Text)
{
    if (Text == "L=R")
        return TCheck::Equal;
    if (Text == "L=-R")
        return TCheck::Opposite;
    if (Text == "quiet")
        return TCheck::Quiet;
    if (Text == "listen")
        return TCheck::Listen;
    return std::nullopt;
}

const char* CheckName(TCheck Check)
{
    switch (Check) {
    case TCheck::Equal: return "L=R";
    case TCheck::Opposite: return "L=-R";
    case TCheck::Quiet: return "quiet";
    case TCheck::Listen: return "listen";
    }
    return "";
}

const char* VerdictName(TVerdict Verdict)
{
    switch (Verdict) {
    case TVerdict::Pass: return "PASS";
    case TVerdict::Fail: return "FAIL";
    case TVerdict::Listen: return "LISTEN";
    case TVerdict::Unloadable: return "FAIL";
    }
    return "";
}

TRender RenderModule(std::span<const std::uint8_t> Module, double Seconds)
{
    TRender render;
    // The player is destroyed on every return path; it is created at 44100 Hz with 2 channels.
    const std::unique_ptr<mivoxm_player, decltype(&mivoxm_destroy)> player(mivoxm_create(kRate, 2), &mivoxm_destroy);
    if (!player || mivoxm_load_memory(player.get(), Module.data(), Module.size()) != MIVOXM_OK)
        return render;
    render.Loaded = true;
    mivoxm_set_stereo_separation(player.get(), 100);
    // Seconds becomes a frame count, never below zero: 2.5 s is 110250 frames, or 220500 floats.
    const auto total = static_cast<std::size_t>(std::max(0.0, std::round(Seconds * kRate)));
    render.Frames.resize(2 * total);
    std::size_t done = 0;
    while (done < total) {
        // At most 4096 frames a call; the write position moves two floats per frame.
        const std::size_t n = mivoxm_render_float(player.get(), render.Frames.data() + 2 * done,
                                                  std::min<std::size_t>(4096, total - done));
        // Zero frames means the song ended, and the buffer is then cut back to what was rendered.
        if (n == 0)
            break;
        done += n;
    }
    render.Frames.resize(2 * done);
    return render;
}

double EqualResidual(std::span<const float> Frames)
{
    const TEnergies e = EnergiesOf(Frames);
    return e.Mid + e.Side > 0 ? e.Side / (e.Mid + e.Side) : 1.0;
}

double OppositeResidual(std::span<const float> Frames)
{
    const TEnergies e = EnergiesOf(Frames);
    return e.Mid + e.Side > 0 ? e.Mid / (e.Mid + e.Side) : 1.0;
}

double RmsDbfs(std::span<const float> Frames)
{
    double sum = 0.0;
    for (float v : Frames)
        sum += static_cast<double>(v) * v;
    if (Frames.empty() || sum <= 0.0)
        return -std::numeric_limits<double>::infinity();
    // Mean square over every sample of both sides: samples all at 0.5 give 0.25, about -6.0 dBFS.
    return 10.0 * std::log10(sum / static_cast<double>(Frames.size()));
}

TOutcome Judge(TCheck Check, double Reference, const TRender& Render)
{
    // Listen is decided before the load check, so a listen case never fails.
    if (Check == TCheck::Listen)
        return {TVerdict::Listen, 0.0};
    if (!Render.Loaded)
        return {TVerdict::Unloadable, 0.0};
    if (Check == TCheck::Quiet) {
        const double db = RmsDbfs(Render.Frames);
        return {db < -50.0 ? TVerdict::Pass : TVerdict::Fail, db, std::isinf(db)};
    }
    const double residual = Check == TCheck::Equal ? EqualResidual(Render.Frames) : OppositeResidual(Render.Frames);
    const bool silent = std::all_of(Render.Frames.begin(), Render.Frames.end(), [](float v) { return v == 0.0f; });
    // The bound never drops below 0.01: a reference of 0.002 gives 0.01, and one of 0.03 gives
    // 0.06.
    return {residual <= std::max(0.01, 2.0 * Reference) ? TVerdict::Pass : TVerdict::Fail, residual, silent};
}

} // namespace mivoxm::selfcheck
