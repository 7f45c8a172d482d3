/*
 * Strips the note, instrument and volume from cells on disabled or AdLib channels, leaving effect
 * and parameter to act.
 */
#include "xm/playback/DisabledChannels.h"

#include "xm/module/MivoXMModule.h"

#include <algorithm>

namespace mivoxm {

TMivoXMPatternNote PlayableCell(const TMivoXMModule& Module, std::int32_t Channel, const TMivoXMPatternNote& Cell)
{
    // A channel outside 0..63 reads the nearest setting.
    const auto& setting = Module.FChannelSettings[static_cast<std::size_t>(std::clamp(Channel, 0, 63))];
    if (!setting.Disabled && !setting.Adlib)
        return Cell;
    return {0, 0, 0, Cell.Effect, Cell.Parameter};
}

} // namespace mivoxm
