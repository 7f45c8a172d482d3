// Fuzz target: load, then render a few buffers with every interpolation, in mono and in
// stereo, and run the sequencer alone a few hundred ticks further. The work per input grows
// with the song's channels; it is kept small enough for a 255-channel song to stay well
// inside the fuzzer's one second on a busy machine.
#include "xm/mixer/MivoXM.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // Engines are built once (their tables take a while) and reused: each load clears.
    static auto stereo = std::make_unique<mivoxm::TMivoXM>(44100, 512, true);
    static auto mono = std::make_unique<mivoxm::TMivoXM>(22050, 300, false);
    static std::vector<std::int16_t> buffer(1024);
    for (mivoxm::TMivoXM* engine : {stereo.get(), mono.get()}) {
        if (!engine->FModule->LoadFromMemory(std::span(Data, Size)))
            return 0;
        for (std::uint8_t interpolation = 0; interpolation < 4; ++interpolation) {
            engine->FInterpolation = interpolation;
            engine->FClipping = interpolation % 2 == 0;
            engine->Rewind();
            for (int b = 0; b < 3; ++b) // about 70 ticks at the default tempo
                engine->FillBuffer(buffer.data());
        }
        for (int t = 0; t < 200; ++t) // the sequencer alone, further on
            engine->Tick();
    }
    return 0;
}
