// Mixing the program's sound effects (TEffectVoices) into a stretch of the song's frames: each
// voice on its own tick clock, so that its sound depends only on the frames since its start,
// never on how the song's ticks or the program's blocks cut them.
#include "xm/mixer/MivoXM.h"
#include "xm/playback/EffectVoices.h"

#include <algorithm>

namespace mivoxm {

void TMivoXM::MixEffects(std::int32_t Offset, std::int32_t Count)
{
    const std::int32_t tick = FEffects->TickLength(*FModule);
    for (TEffectVoice& e : FEffects->FVoices) {
        std::int32_t at = Offset;
        const std::int32_t end = Offset + Count;
        while (at < end && e.Voice.FActive) {
            if (e.TickRemaining <= 0) {
                FEffects->Tick(e);
                e.TickRemaining = tick;
            }
            const std::int32_t n = std::min(end - at, e.TickRemaining);
            MixVoice(e.Voice, at, n);
            e.TickRemaining -= n;
            at += n;
        }
    }
}

} // namespace mivoxm
