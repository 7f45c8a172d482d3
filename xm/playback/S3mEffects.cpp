// Scream Tracker 3's own effects: S2x, which sets the C2SPD of the channel's following notes
// from ST3's finetune table (S20 the lowest, S28 the standard 8363 Hz).
#include "xm/playback/MivoXMChannel.h"

#include <array>

namespace mivoxm {
namespace {

constexpr std::array<std::int32_t, 16> kFinetuneRates{7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280,
                                                      8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757};

} // namespace

void TMivoXMChannel::St3SetFinetune(std::int32_t x)
{
    FTracker.FinetuneRate = kFinetuneRates[static_cast<std::size_t>(x & 15)];
}

} // namespace mivoxm
