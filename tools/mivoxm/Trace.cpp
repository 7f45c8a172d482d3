// mivoxm trace: the sequencer alone, tick by tick, as a tab-separated table.
#include "tools/mivoxm/Commands.h"

#include "xm/mixer/MivoXM.h"
#include "xm/playback/MivoXMChannel.h"

#include <ostream>

namespace mivoxm::tool {

int Trace(const std::string& Path, const TTraceOptions& Options, std::ostream& Out, std::ostream& Err)
{
    const auto bytes = ReadModuleFile(Path, Err);
    if (!bytes)
        return 1;
    // An engine without a device: its Tick runs the sequencer and the tick length, and
    // nothing is mixed.
    TMivoXM engine(44100, 1024, true);
    TMivoXMModule& m = *engine.FModule;
    if (!m.LoadFromMemory(*bytes)) {
        Err << RefusalMessage(Path, m);
        return 1;
    }
    engine.Rewind();
    m.FOrder = Options.FromOrder;
    Out << "tick\torder\trow\tchannel\tnote\tinstrument\tvolume\tperiod\tperiod_delta\tfinal_volume\tfinal_panning\t"
           "frequency\tactive\n";
    for (std::int64_t tick = 1; tick <= Options.Ticks; ++tick) {
        engine.Tick();
        for (std::int32_t c = 0; c < m.FChannelCount; ++c) {
            const TMivoXMChannel& ch = *m.FChannels[static_cast<std::size_t>(c)];
            Out << tick << '\t' << m.FPlayedOrder << '\t' << m.FPlayedRow << '\t' << c << '\t' << ch.FNote.Get() << '\t'
                << ch.FInstrumentNumber.Get() << '\t' << ch.FVolume.Get() << '\t' << ch.FPeriod << '\t'
                << ch.FPeriodDelta << '\t' << ch.FFinalVolume << '\t' << ch.FFinalPanning << '\t' << ch.FFrequency
                << '\t' << (ch.FActive ? 1 : 0) << '\n';
        }
    }
    return Out ? 0 : 1;
}

} // namespace mivoxm::tool
