// Patterns: rows x channels of note cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivoxm {

inline constexpr std::int32_t kKeyOffNote = 97;

// S3M and IT cells keep their format's own codes: Note 0 none, 1..120 the format's notes
// 0..119 plus one (S3M C-4 and IT C-5 are the middle C), and the three below; Volume
// kHasVolume | the volume-column byte (IT's encoding, which S3M's is a part of: 0..64
// volume, 128..192 panning), 0 for none; Effect 1..26 the letters A..Z, 0 none (an S3M
// cell keeps its parameter even then).
inline constexpr std::int32_t kNoteFade = 253;  // IT note fade
inline constexpr std::int32_t kNoteCut = 254;   // S3M ^^ and IT ^^^
inline constexpr std::int32_t kNoteOff = 255;   // IT ===
inline constexpr std::int32_t kHasVolume = 0x100;

// One cell. MOD and XM: Note 0 none, 1..96 C-0..B-7 (49 = C-4), 97 key off; Volume is the
// XM volume-column byte; Effect uses the XM effect numbers (see xm/playback/NumberedEffects.h).
struct TMivoXMPatternNote {
    std::int32_t Note = 0;
    std::int32_t Instrument = 0;
    std::int32_t Volume = 0;
    std::int32_t Effect = 0;
    std::int32_t Parameter = 0;

    friend bool operator==(const TMivoXMPatternNote&, const TMivoXMPatternNote&) = default;
};

using TMivoXMPatternNotes = std::vector<TMivoXMPatternNote>;

// A cell of a pattern held sparsely: its channel and its fields.
struct TMivoXMPatternEntry {
    std::int32_t Channel = 0;
    TMivoXMPatternNote Cell;
};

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
    // The sparse form S3M and IT patterns take (their files store only the cells that hold
    // something): Rows rows, of which the first RowEntries.size() - 1 have entries;
    // RowEntries[r] .. RowEntries[r + 1] are the entries of row r, by channel, one each.
    void SetSparse(std::int32_t Rows, std::vector<TMivoXMPatternEntry> Entries, std::vector<std::uint32_t> RowEntries);
    // The cell at Row x FChannels + Channel, or an empty cell outside the cells.
    TMivoXMPatternNote GetNote(std::int32_t Row, std::int32_t Channel) const;
    void SetNote(std::int32_t Row, std::int32_t Channel, const TMivoXMPatternNote& Cell);
    // The bytes the cells take.
    std::int64_t HeldBytes() const;

    std::string FName;
    TMivoXMPatternNotes FNotes;   // row-major, room for FRows + 1 rows or fewer
    std::vector<TMivoXMPatternEntry> FEntries; // the sparse form
    std::vector<std::uint32_t> FRowEntries;   // the sparse form's row starts, one more than its rows
    std::int32_t FRows = 0;       // 0 for a pattern never filled
    std::uint8_t FChannels = 0;   // cells per row

private:
    std::int64_t IndexOf(std::int32_t Row, std::int32_t Channel) const
    {
        return std::int64_t{Row} * FChannels + Channel;
    }
};

} // namespace mivoxm
