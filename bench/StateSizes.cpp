// state_sizes [FILE [SECONDS]]: the bytes of a channel and of a voice, and of a seek copy (the
// snapshot TMivoXM::Save takes, TMivoXMSnapshot::Bytes) after SECONDS (default 30) of FILE,
// with the background voices sounding then.
#include "tools/mivoxm/Commands.h"
#include "xm/mixer/MivoXM.h"
#include "xm/mixer/Snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    std::printf("channel %zu bytes, voice %zu bytes\n", sizeof(mivoxm::TMivoXMChannel), sizeof(mivoxm::TMivoXMVoice));
    if (argc < 2)
        return 0;
    const auto bytes = mivoxm::tool::ReadModuleFile(argv[1], std::cerr);
    if (!bytes)
        return 1;
    mivoxm::TMivoXM engine(44100, 2048, true);
    if (!engine.FModule->LoadFromMemory(*bytes))
        return 1;
    engine.Rewind();
    std::vector<std::int16_t> buffer(2048 * 2);
    const long buffers = (argc > 2 ? std::atol(argv[2]) : 30) * 44100L / 2048;
    for (long b = 0; b < buffers; ++b)
        engine.FillBuffer(buffer.data());
    mivoxm::TMivoXMSnapshot s;
    engine.Save(s);
    std::printf("seek copy %zu bytes (%zu channels, %zu background voices sounding)\n", s.Bytes(), s.Channels.size(),
                s.Voices.size());
    return 0;
}
