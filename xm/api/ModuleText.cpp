/*
 * Builds the UTF-8 text a program shows for a loaded module: the title, each present instrument's
 * name, each instrument's sample names and the message. When the module has no message of its own,
 * one is made from the names of slots 1 up to the last present instrument, one name a line.
 */
#include "xm/api/ModuleText.h"

#include "xm/api/Cp437.h"
#include "xm/module/MivoXMModule.h"

namespace mivoxm {

TModuleText TextOf(const TMivoXMModule& Module)
{
    TModuleText text;
    text.Title = Cp437ToUtf8(Module.FName);
    for (std::size_t i = 1; i < Module.FInstruments.size(); ++i) {
        const auto& instrument = Module.FInstruments[i];
        if (!instrument)
            continue;
        text.Instruments[i] = Cp437ToUtf8(instrument->FName);
        // count ends one past the last present sample, so empty slots before it get an empty name
        // and the list stops there: samples at 0 and 3 give four names.
        std::size_t count = 0;
        for (std::size_t k = 0; k < instrument->FSamples.size(); ++k)
            if (instrument->FSamples[k])
                count = k + 1;
        text.Samples[i].resize(count);
        for (std::size_t k = 0; k < count; ++k)
            if (instrument->FSamples[k])
                text.Samples[i][k] = Cp437ToUtf8(instrument->FSamples[k]->FName);
    }
    if (!Module.FMessage.empty()) {
        text.Message = Cp437ToUtf8(Module.FMessage, true);
        return text;
    }
    // The names of every instrument slot up to the last one the module has (a MOD's
    // instruments are its samples and carry their names).
    std::size_t last = 0;
    for (std::size_t i = 1; i < Module.FInstruments.size(); ++i)
        if (Module.FInstruments[i])
            last = i;
    for (std::size_t i = 1; i <= last; ++i) {
        std::string line = text.Instruments[i];
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text.Message += line;
        text.Message += '\n';
    }
    while (!text.Message.empty() && text.Message.back() == '\n')
        text.Message.pop_back();
    return text;
}

} // namespace mivoxm
