/*
 * Holds a pattern's cells in one of two forms: dense, a row-major vector of FChannels cells per
 * row made by SetSize, or sparse, per-row ranges into an entry list set by SetSparse. GetNote
 * reads the sparse form whenever FRowEntries is non-empty, else the dense one; SetNote writes only
 * the dense form. Reads outside the cells answer an empty cell.
 */
#include "xm/module/MivoXMPattern.h"

#include <algorithm>

namespace mivoxm {

void TMivoXMPattern::Clear()
{
    FName.clear();
    FNotes = {};
    FEntries = {};
    FRowEntries = {};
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
    FEntries = {};
    FRowEntries = {};
    // StoredRows is capped at Rows + 1: with Rows 64, StoredRows 40 and 4 channels, 160 cells are
    // made and rows 40 on read empty.
    const std::int64_t cellRows = std::min<std::int64_t>(StoredRows, std::int64_t{Rows} + 1);
    if (Rows > 0 && Channels > 0 && cellRows > 0)
        FNotes.assign(static_cast<std::size_t>(cellRows * FChannels), TMivoXMPatternNote{});
}

void TMivoXMPattern::SetSparse(std::int32_t Rows, std::vector<TMivoXMPatternEntry> Entries,
                               std::vector<std::uint32_t> RowEntries)
{
    FRows = Rows;
    // With no channels, SetNote's range check turns away every write to a sparse pattern.
    FChannels = 0;
    FNotes = {};
    FEntries = std::move(Entries);
    FRowEntries = std::move(RowEntries);
}

TMivoXMPatternNote TMivoXMPattern::GetNote(std::int32_t Row, std::int32_t Channel) const
{
    if (!FRowEntries.empty()) {
        // Row r needs the start of row r + 1, so a row past RowEntries.size() - 2 reads empty.
        if (Row < 0 || static_cast<std::size_t>(Row) + 1 >= FRowEntries.size())
            return {};
        // Clamping to FEntries.size() keeps a row start or end past the entries from indexing
        // beyond them.
        const std::uint32_t end = std::min<std::uint32_t>(FRowEntries[static_cast<std::size_t>(Row) + 1],
                                                          static_cast<std::uint32_t>(FEntries.size()));
        for (std::uint32_t i = FRowEntries[static_cast<std::size_t>(Row)]; i < end; ++i)
            if (FEntries[i].Channel == Channel)
                return FEntries[i].Cell;
        return {};
    }
    if (Channel < 0 || Channel >= FChannels)
        return {};
    const std::int64_t i = IndexOf(Row, Channel);
    // Rows past the stored cells land outside FNotes and read empty.
    if (i < 0 || i >= static_cast<std::int64_t>(FNotes.size()))
        return {};
    return FNotes[static_cast<std::size_t>(i)];
}

void TMivoXMPattern::SetNote(std::int32_t Row, std::int32_t Channel, const TMivoXMPatternNote& Cell)
{
    if (Channel < 0 || Channel >= FChannels)
        return;
    const std::int64_t i = IndexOf(Row, Channel);
    if (i >= 0 && i < static_cast<std::int64_t>(FNotes.size()))
        FNotes[static_cast<std::size_t>(i)] = Cell;
}

std::int64_t TMivoXMPattern::HeldBytes() const
{
    // Capacity, not size, so room reserved beyond the cells counts too.
    return static_cast<std::int64_t>(FNotes.capacity() * sizeof(TMivoXMPatternNote) +
                                     FEntries.capacity() * sizeof(TMivoXMPatternEntry) +
                                     FRowEntries.capacity() * sizeof(std::uint32_t));
}

} // namespace mivoxm
