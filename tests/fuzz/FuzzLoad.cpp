// Fuzz target: LoadFromMemory of arbitrary bytes. The loader must answer and leave the
// module either loaded or empty, with sample data that covers every frame it claims.
#include "xm/module/MivoXMModule.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static auto module = [] {
        auto m = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
        m->Clear();
        return m;
    }();
    const bool loaded = module->LoadFromMemory(std::span(Data, Size));
    if (loaded != module->FLoaded)
        std::abort();
    for (const auto& instrument : module->FInstruments) {
        if (!instrument)
            continue;
        if (!loaded)
            std::abort(); // a failed load leaves no instruments
        for (const auto& s : instrument->FSamples)
            if (s && s->FData && std::int64_t{s->FLength} * s->FChannels > static_cast<std::int64_t>(s->FValues.size()) - 16)
                std::abort();
    }
    return 0;
}
