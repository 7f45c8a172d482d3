#include "xm/mixer/SongEnd.h"

#include "xm/mixer/MivoXM.h"

#include <memory>

namespace mivoxm {

void TSongEnd::RowStarted(const TMivoXMModule& Module)
{
    const std::uint64_t key = std::uint64_t(std::uint32_t(Module.FPlayedOrder)) << 32 | std::uint32_t(Module.FPlayedRow);
    const bool again = !FPlayed.insert(key).second;
    if (Ended()) {
        if (FSinceEnd.size() < 4096)
            FSinceEnd.push_back(key);
        return;
    }
    if (!again)
        return;
    using A = TMivoXMModule::TArrival;
    if (Module.FArrival == A::Jump)
        FReason = "position jump";
    else if (Module.FArrival == A::Wrap)
        FReason = "end of order list";
    if (!Ended())
        return;
    FSinceEnd.assign(1, key);
    FEndFrame = Module.FEngine ? Module.FEngine->FFramePosition : 0;
}

void TSongEnd::Restart()
{
    FPlayed.clear();
    FPlayed.insert(FSinceEnd.begin(), FSinceEnd.end());
    FSinceEnd.clear();
    FReason.clear();
}

std::optional<std::int64_t> FramesToSongEnd(std::span<const std::uint8_t> File, std::int32_t SampleRate,
                                            std::int64_t Limit)
{
    auto module = std::make_unique<TMivoXMModule>(nullptr);
    module->Clear();
    if (!module->LoadFromMemory(File))
        return std::nullopt;
    return FramesToSongEnd(*module, SampleRate, Limit);
}

std::optional<std::int64_t> FramesToSongEnd(TMivoXMModule& Module, std::int32_t SampleRate, std::int64_t Limit)
{
    Module.FSampleRate = SampleRate;
    TSongEnd end;
    Module.FRowObserver = &end;
    Module.Reset();
    // The engine's frame position when a tick starts is the sum of the ticks before it,
    // each as long as the tempo after it was played.
    std::int64_t frames = 0;
    std::optional<std::int64_t> found;
    while (frames <= Limit && !Module.Silent()) {
        Module.Tick();
        if (end.Ended()) {
            found = frames;
            break;
        }
        frames += TMivoXM::TickLength(SampleRate, Module.FTempo);
    }
    Module.FRowObserver = nullptr; // the observer ends here
    return found;
}

} // namespace mivoxm
