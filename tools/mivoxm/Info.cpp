// mivoxm info: the facts of a module, one key: value a line.
#include "tools/mivoxm/Commands.h"

#include "xm/module/MivoXMModule.h"

#include <memory>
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
        Err << "mivoxm: " << Path << ": not a loadable MOD or XM module\n";
        return 1;
    }
    const TMivoXMModule& m = *module;
    const bool xm = bytes->size() >= 17 && std::string(bytes->begin(), bytes->begin() + 17) == "Extended Module: ";
    int patterns = 0, instruments = 0, samples = 0;
    for (const auto& p : m.FPatterns)
        patterns += p->FRows > 0; // rows without stored data read as empty cells
    for (const auto& in : m.FInstruments) {
        if (!in)
            continue;
        ++instruments;
        for (const auto& s : in->FSamples)
            samples += s && s->FLength > 0 && s->FData;
    }
    Out << "format: " << (xm ? "XM" : "MOD") << "\n"
        << "title: " << m.FName << "\n"
        << "channels: " << m.FChannelCount << "\n"
        << "patterns: " << patterns << "\n"
        << "instruments: " << instruments << "\n"
        << "samples: " << samples << "\n"
        << "song_length: " << m.FSongLength << "\n"
        << "restart: " << m.FRestartPosition << "\n"
        << "linear_slides: " << (m.FLinearSlides ? "yes" : "no") << "\n"
        << "initial_speed: " << int{m.FInitialSpeed} << "\n"
        << "initial_tempo: " << int{m.FInitialTempo} << "\n";
    for (std::size_t i = 1; i < m.FInstruments.size(); ++i) {
        const auto& in = m.FInstruments[i];
        if (!in)
            continue;
        for (std::size_t j = 0; j < in->FSamples.size(); ++j) {
            const auto& s = in->FSamples[j];
            if (!s || s->FLength <= 0 || !s->FData)
                continue;
            const char* loop = !s->FLoop ? "none" : s->FPingPong ? "pingpong" : "forward";
            Out << "sample " << i << "." << j << ": frames=" << s->FLength << " bits=" << s->FBits
                << " channels=" << s->FChannels << " loop=" << loop << " start=" << s->FLoopStart
                << " length=" << s->FLoopLength << " volume=" << s->FVolume << " finetune=" << s->FFinetune
                << " relnote=" << s->FRelativeNote << "\n";
        }
    }
    return 0;
}

} // namespace mivoxm::tool
