#include "xm/playback/MivoXMEnvelopeHandler.h"

#include "xm/module/MivoXMInstrument.h"

#include <algorithm>

namespace mivoxm {

bool TMivoXMEnvelopeHandler::Playable() const
{
    return FEnvelope && FEnvelope->FEnabled && FEnvelope->FCount >= 1 && FEnvelope->FCount <= kEnvelopePoints;
}

bool TMivoXMEnvelopeHandler::StaysAtZero() const
{
    if (!Playable())
        return false;
    const TMivoXMEnvelope& e = *FEnvelope;
    std::int32_t first = std::clamp(FPoint, 0, e.FCount - 1);
    if (e.FLoop)
        first = std::min(first, std::clamp(e.FLoopStart, 0, e.FCount - 1));
    if (e.FSustain && FHeld && e.FSustainEnd > e.FSustainPoint) // an IT sustain loop goes back too
        first = std::min(first, std::clamp(e.FSustainPoint, 0, e.FCount - 1));
    for (std::int32_t i = first; i < e.FCount; ++i)
        if (e.FPoints[static_cast<std::size_t>(i)].Y > 0)
            return false;
    return true;
}

void TMivoXMEnvelopeHandler::SetPosition(std::int32_t Position)
{
    FPosition = Position;
    FPoint = 0;
    FEnded = false;
    if (!FEnvelope)
        return;
    const TMivoXMEnvelope& e = *FEnvelope;
    const std::int32_t n = std::clamp(e.FCount, 0, kEnvelopePoints);
    for (std::int32_t i = 0; i < n; ++i)
        if (e.FPoints[static_cast<std::size_t>(i)].X <= Position)
            FPoint = i;
    if (e.FLoop && FPoint == e.FLoopEnd && e.FLoopStart >= 0 && e.FLoopStart < n) {
        FPoint = e.FLoopStart;
        FPosition = e.FPoints[static_cast<std::size_t>(FPoint)].X;
    }
}

std::int32_t TMivoXMEnvelopeHandler::Step()
{
    if (!Playable())
        return 0;
    const TMivoXMEnvelope& e = *FEnvelope;
    const std::int32_t n = e.FCount;
    if (FPoint < 0 || FPoint >= n - 1)
        return e.FPoints[static_cast<std::size_t>(n - 1)].Y;
    const TMivoXMEnvelopePoint p0 = e.FPoints[static_cast<std::size_t>(FPoint)];
    const TMivoXMEnvelopePoint p1 = e.FPoints[static_cast<std::size_t>(FPoint + 1)];
    // Inside the segment this is the straight line between the points. A position outside
    // it (set by effect L before the first point, or points out of order in a damaged file)
    // would extrapolate without bound; the value stays between the two points' values.
    std::int64_t value =
        p1.X == p0.X ? p0.Y : p0.Y + (std::int64_t{FPosition} - p0.X) * (p1.Y - p0.Y) / (std::int64_t{p1.X} - p0.X);
    value = std::clamp<std::int64_t>(value, std::min(p0.Y, p1.Y), std::max(p0.Y, p1.Y));
    if (!(e.FSustain && FHeld && FPoint == e.FSustainPoint) && FPosition < INT32_MAX)
        ++FPosition;
    if (FPosition == p1.X) {
        FPoint = std::min(FPoint + 1, n - 1);
        if (e.FLoop && FPoint == e.FLoopEnd && e.FLoopStart >= 0 && e.FLoopStart < n) {
            FPoint = e.FLoopStart;
            FPosition = e.FPoints[static_cast<std::size_t>(FPoint)].X;
        }
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t TMivoXMEnvelopeHandler::StepImpulse()
{
    if (!Playable())
        return 0;
    const TMivoXMEnvelope& e = *FEnvelope;
    const std::int32_t n = e.FCount;
    auto tick = [&](std::int32_t Point) { return e.FPoints[static_cast<std::size_t>(std::clamp(Point, 0, n - 1))].X; };
    std::int32_t p = FPosition;
    const bool sustained = e.FSustain && FHeld;
    if (FPaused) {
        p = std::max(p - 1, 0); // the position last heard
    } else if (sustained) {
        if (p > tick(e.FSustainEnd))
            p = tick(e.FSustainPoint);
    } else if (e.FLoop) {
        if (p > tick(e.FLoopEnd))
            p = tick(e.FLoopStart);
    }
    FPoint = 0;
    for (std::int32_t i = 1; i < n; ++i)
        if (tick(i) <= p)
            FPoint = i;
    std::int64_t value = e.FPoints[static_cast<std::size_t>(FPoint)].Y;
    if (FPoint < n - 1 && p > tick(FPoint)) {
        const TMivoXMEnvelopePoint p0 = e.FPoints[static_cast<std::size_t>(FPoint)];
        const TMivoXMEnvelopePoint p1 = e.FPoints[static_cast<std::size_t>(FPoint + 1)];
        value = p0.Y + (std::int64_t{p} - p0.X) * (p1.Y - p0.Y) / (std::int64_t{p1.X} - p0.X);
    }
    FEnded = p >= tick(n - 1) && !sustained && !e.FLoop;
    if (!FPaused && p < INT32_MAX) {
        // The loop wraps as the position moves on, with the key as it is now: a key-off on
        // the next tick finds the sustain loop already back at its start and plays it once
        // more from there.
        FPosition = p + 1;
        if (sustained) {
            if (FPosition > tick(e.FSustainEnd))
                FPosition = tick(e.FSustainPoint);
        } else if (e.FLoop && FPosition > tick(e.FLoopEnd)) {
            FPosition = tick(e.FLoopStart);
        }
    }
    return static_cast<std::int32_t>(value);
}

} // namespace mivoxm
