#include "xm/module/MivoXMPattern.h"

#include <algorithm>

namespace mivoxm {

void TMivoXMPattern::Clear()
{
    FName.clear();
    FNotes = {};
}

void TMivoXMPattern::SetSize(std::int32_t Rows, std::int32_t Channels)
{
    SetSize(Rows, Channels, Rows + 1);
}

void TMivoXMPattern::SetSize(std::int32_t Rows, std::int32_t Channels, std::int32_t StoredRows)
{
    FRows = Rows;
    FChannels = static_cast<std::uint8_t>(Channels);
    FNotes = {};
    const std::int64_t cellRows = std::min<std::int64_t>(StoredRows, std::int64_t{Rows} + 1);
    if (Rows > 0 && Channels > 0 && cellRows > 0)
        FNotes.assign(static_cast<std::size_t>(cellRows * FChannels), TMivoXMPatternNote{});
}

TMivoXMPatternNote TMivoXMPattern::GetNote(std::int32_t Row, std::int32_t Channel) const
{
    const std::int64_t i = IndexOf(Row, Channel);
    if (i < 0 || i >= static_cast<std::int64_t>(FNotes.size()))
        return {};
    return FNotes[static_cast<std::size_t>(i)];
}

void TMivoXMPattern::SetNote(std::int32_t Row, std::int32_t Channel, const TMivoXMPatternNote& Cell)
{
    const std::int64_t i = IndexOf(Row, Channel);
    if (i >= 0 && i < static_cast<std::int64_t>(FNotes.size()))
        FNotes[static_cast<std::size_t>(i)] = Cell;
}

} // namespace mivoxm
