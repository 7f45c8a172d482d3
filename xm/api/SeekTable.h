// The seek table: copies of the playing state of a straight play of one subsong, taken at
// frames spaced by the work it takes to render between them, so that a seek restores the
// nearest copy before its frame and renders only a bounded amount of work from there.
//
// The copies hold the song's state as a play with the default mix renders it (gain 0,
// every channel unmuted at 64): the program's gain, mute and channel volumes are no part of
// them and are put on top after a restore. The interpolation is part of them (the filter's
// and click removal's memories follow the interpolated samples): a table serves one.
#pragma once

#include "xm/mixer/MivoXM.h"
#include "xm/mixer/Snapshot.h"
#include "xm/mixer/SongEnd.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mivoxm {

// What the copies depend on besides the module: they serve seeks made with the same.
struct TSeekKey {
    int Interpolation = -1;
    int Subsong = -1;
    std::int32_t TempoFactor = TMivoXMModule::kUnitFactor;
    std::int32_t PitchFactor = TMivoXMModule::kUnitFactor;
    bool operator==(const TSeekKey&) const = default;
};

class TSeekTable {
public:
    struct TEntry {
        std::int64_t Frame = 0; // the engine's frame position when the copy was taken
        TMivoXMSnapshot State;
        TSongEnd Played;
    };
    // Work is counted in voice-frames: one frame of one sounding voice, plus one for the frame
    // itself. A seek renders at most kWorkPerCopy of them from its copy, plus one step: a third
    // of a millisecond or so with windowed-sinc interpolation on the machine the library is
    // developed on, so that a seek with the copy's restore stays well under a millisecond
    // (bench/SeekBench.cpp measures it). Where the copies would pass kMaxBytes (songs of many
    // voices, long), every other one is dropped and the spacing doubles.
    static constexpr std::int64_t kWorkPerCopy = 120000;
    static constexpr std::int32_t kStep = 256;                      // frames rendered between two looks at the work
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20; // the copies' memory at most

    // The copies of a play standing at its start: Engine holds it now (the default mix, End its
    // song-end record, attached as the module's row observer).
    void Begin(const TMivoXM& Engine, const TSongEnd& End, const TSeekKey& Key);
    void Clear();
    bool Empty() const { return FEntries.empty(); }
    bool Complete() const { return FComplete; }
    bool Serves(const TSeekKey& Key) const { return !FEntries.empty() && FKey == Key; }
    // The last copy at or before Frame.
    const TEntry& Before(std::int64_t Frame) const;
    const TEntry& Last() const { return FEntries.back(); }
    std::size_t Count() const { return FEntries.size(); }
    std::size_t Bytes() const { return FBytes; }

    // With Engine standing where the last copy was taken (restored from it, the default mix,
    // End attached and equal to its record), renders on and takes copies until one stands at
    // Frame or later, or the song ends. Scratch holds kStep frames of the engine's output.
    // At most MaxFrames frames are rendered (whole steps): a call that stops between two copies
    // leaves Engine where the next call goes on from, the work since the last copy counted.
    void Extend(TMivoXM& Engine, TSongEnd& End, std::int64_t Frame, std::vector<std::int16_t>& Scratch,
                std::int64_t MaxFrames = INT64_MAX);
    // The work since the last copy forgotten: Engine stands at the last copy again.
    void BackToLast() { FWork = 0; }

private:
    void Take(const TMivoXM& Engine, const TSongEnd& End);
    void Thin(); // every other copy dropped, the spacing doubled

    std::vector<TEntry> FEntries; // by frame
    std::int64_t FBudget = kWorkPerCopy;
    std::int64_t FWork = 0; // since the last copy
    std::size_t FBytes = 0;
    bool FComplete = false;
    TSeekKey FKey;
};

} // namespace mivoxm
