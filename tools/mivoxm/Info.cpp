// mivoxm info: the facts of a module, one key: value a line.
#include "tools/mivoxm/Commands.h"

#include "xm/api/SongMap.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/ModuleFacts.h"
#include "xm/mixer/SongEnd.h"

#include <cstdio>

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <ostream>

namespace mivoxm::tool {

int Info(const std::string& Path, std::ostream& Out, std::ostream& Err)
{
    const auto bytes = ReadModuleFile(Path, Err);
    if (!bytes)
        return 1;
    auto module = std::make_unique<TMivoXMModule>(nullptr);
    module->Clear();
    if (!module->LoadFromMemory(*bytes)) {
        Err << RefusalMessage(Path, *module);
        return 1;
    }
    const TMivoXMModule& m = *module;
    const TModuleFacts facts = FactsOf(m);
    // The song's length at the tool's rate, found by the sequencer alone (the module is only
    // listed, not played); three hours at most.
    constexpr std::int32_t kRate = 44100;
    constexpr std::int64_t kLimit = std::int64_t{3} * 3600 * kRate;
    auto time = [](const std::optional<std::int64_t>& Frames) {
        char text[32] = "none";
        if (Frames) {
            const long long hundredths = *Frames * 100 / kRate;
            std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                          hundredths % 100);
        }
        return std::string(text);
    };
    const std::string duration = time(FramesToSongEnd(*module, kRate, kLimit));
    // The songs of the order list: the first is the module's song, the others start after a
    // stop, at orders it never plays.
    const std::vector<TSubsong> subsongs = FindSubsongs(*module, kRate, kLimit);
    Out << "format: " << facts.Format << "\n"
        << "title: " << m.FName << "\n"
        << "channels: " << m.FChannelCount << "\n"
        << "patterns: " << facts.Patterns << "\n"
        << "instruments: " << facts.Instruments << "\n"
        << "samples: " << facts.Samples << "\n"
        << "song_length: " << m.FSongLength << "\n"
        << "restart: " << m.FRestartPosition << "\n"
        << "linear_slides: " << (m.FLinearSlides ? "yes" : "no") << "\n"
        << "initial_speed: " << int{m.FInitialSpeed} << "\n"
        << "initial_tempo: " << int{m.FInitialTempo} << "\n"
        << "duration: " << duration << "\n"
        << "subsongs: " << subsongs.size() << "\n";
    for (std::size_t i = 0; i < subsongs.size(); ++i)
        Out << "subsong " << i << ": order=" << subsongs[i].StartOrder << " duration=" << time(subsongs[i].EndFrame) << "\n";
    auto list = [&Out](const std::string& Name, const TMivoXMSample& s) {
        const char* loop = !s.FLoop ? "none" : s.FPingPong ? "pingpong" : "forward";
        Out << "sample " << Name << ": frames=" << s.FLength << " bits=" << s.FBits << " channels=" << s.FChannels
            << " loop=" << loop << " start=" << s.FLoopStart << " length=" << s.FLoopLength << " volume=" << s.FVolume
            << " finetune=" << s.FFinetune << " relnote=" << s.FRelativeNote;
        if (s.FMiddleCRate != 0)
            Out << " middle_c=" << s.FMiddleCRate;
        Out << "\n";
    };
    // S3M and IT: the samples the instruments share, by number.
    for (std::size_t k = 0; k < m.FSampleBank.size(); ++k)
        if (const auto& s = m.FSampleBank[k]; s && s->FLength > 0 && s->FData)
            list(std::to_string(k + 1), *s);
    for (std::size_t i = 1; i < m.FInstruments.size(); ++i) {
        const auto& in = m.FInstruments[i];
        if (!in)
            continue;
        for (std::size_t j = 0; j < in->FSamples.size(); ++j) {
            const auto& s = in->FSamples[j];
            if (!s || s->FLength <= 0 || !s->FData)
                continue;
            list(std::to_string(i) + "." + std::to_string(j), *s);
        }
    }
    return 0;
}

} // namespace mivoxm::tool
