// Patterns: rows x channels of note cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivoxm {

inline constexpr std::int32_t kKeyOffNote = 97;

// One cell. Note 0 none, 1..96 C-0..B-7 (49 = C-4), 97 key off; Volume is the XM
// volume-column byte; Effect uses the XM effect numbers (see MivoXMEffects.h).
struct TMivoXMPatternNote {
    std::int32_t Note = 0;
    std::int32_t Instrument = 0;
    std::int32_t Volume = 0;
    std::int32_t Effect = 0;
    std::int32_t Parameter = 0;

    friend bool operator==(const TMivoXMPatternNote&, const TMivoXMPatternNote&) = default;
};

using TMivoXMPatternNotes = std::vector<TMivoXMPatternNote>;

class TMivoXMPattern {
public:
    TMivoXMPattern() = default;
    TMivoXMPattern(const TMivoXMPattern&) = delete;
    TMivoXMPattern& operator=(const TMivoXMPattern&) = delete;
    virtual ~TMivoXMPattern() = default;

    // Name emptied, cells released; the row and channel counts stay.
    void Clear();
    // (Rows + 1) x Channels zeroed cells when both are above 0, none otherwise.
    void SetSize(std::int32_t Rows, std::int32_t Channels);
    // Rows for the sequencer, but cells only for the first StoredRows of them (at most
    // Rows + 1): a file's pattern data may describe fewer rows than it declares, and the
    // rows past the cells read as empty.
    void SetSize(std::int32_t Rows, std::int32_t Channels, std::int32_t StoredRows);
    // The cell at Row x FChannels + Channel, or an empty cell outside the cells.
    TMivoXMPatternNote GetNote(std::int32_t Row, std::int32_t Channel) const;
    void SetNote(std::int32_t Row, std::int32_t Channel, const TMivoXMPatternNote& Cell);

    std::string FName;
    TMivoXMPatternNotes FNotes;   // row-major, room for FRows + 1 rows or fewer
    std::int32_t FRows = 0;       // 0 for a pattern never filled
    std::uint8_t FChannels = 0;   // cells per row

private:
    std::int64_t IndexOf(std::int32_t Row, std::int32_t Channel) const
    {
        return std::int64_t{Row} * FChannels + Channel;
    }
};

} // namespace mivoxm
