// TMivoXMEnvelopeHandler: plays one instrument envelope for one voice, a tick at a time. A
// plain value, copied with its voice.
#pragma once

#include <cstdint>

namespace mivoxm {

class TMivoXMEnvelope;

class TMivoXMEnvelopeHandler {
public:
    TMivoXMEnvelopeHandler() = default;
    TMivoXMEnvelopeHandler(const TMivoXMEnvelopeHandler&) = default; // a value: copied with its channel
    TMivoXMEnvelopeHandler& operator=(const TMivoXMEnvelopeHandler&) = default;

    // Moves to tick Position and the last point at or before it (loop end jumps back).
    void SetPosition(std::int32_t Position);
    // The value of this tick; then advances, resting at a held sustain point.
    std::int32_t Step();
    // Impulse Tracker's stepping: the value at FPosition after its loops (a held sustain loop,
    // else the loop: past the end point's tick, back to the start point's), then on by one
    // tick unless paused. Both ends of a loop are heard; a sustain loop of one point holds it.
    std::int32_t StepImpulse();
    // True when the envelope is there, enabled and has a point count the slots can hold;
    // any other envelope is not stepped.
    bool Playable() const;
    // True when nothing ahead can give a value above 0: every point from the current one on
    // (and from the loop's start, when the envelope loops, and the held sustain loop's) is 0. A held sustain point is among
    // them, so it cannot raise the value either.
    bool StaysAtZero() const;

    const TMivoXMEnvelope* FEnvelope = nullptr; // not owned
    bool FHeld = false;                          // the key is held: the sustain point holds
    std::int32_t FPosition = 0;                  // envelope tick
    std::int32_t FPoint = 0;                     // point at or before FPosition
    bool FPaused = false;                        // IT (S77, S79, S7B): holds its value, does not advance
    bool FEnded = false;                         // IT: past the last point with no loop to go back by
};

} // namespace mivoxm
