// Shared by the S3M and IT readers: rows of a pattern collected entry by entry, held
// sparsely (only the cells the file stores), within the load's memory budget.
#pragma once

#include "xm/module/MivoXMPattern.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace mivoxm {

// What a load may hold, in bytes of cells and sample values: 31 MiB + 40 bytes a byte of
// file. Blocks reached through pointers may overlap, so a file can name the same bytes
// many times; what it names past this reads as empty.
// Patterns may take half of it, so that neither many patterns on the same bytes starve the
// samples nor the other way round.
class TLoadBudget {
public:
    explicit TLoadBudget(std::int64_t FileSize)
        : FLeft((std::int64_t{31} << 20) + 40 * FileSize), FPatternsLeft(FLeft / 2)
    {
    }
    std::int64_t Left() const { return FLeft; }
    std::int64_t PatternsLeft() const { return std::min(FLeft, FPatternsLeft); }
    void Spend(std::int64_t Bytes) { FLeft -= Bytes; }
    void SpendOnPatterns(std::int64_t Bytes)
    {
        FLeft -= Bytes;
        FPatternsLeft -= Bytes;
    }

private:
    std::int64_t FLeft;
    std::int64_t FPatternsLeft;
};

class TSparseRows {
public:
    static constexpr std::int32_t kChannels = 64;

    // Starts a pattern; at most Budget bytes of cells.
    void Begin(std::int64_t Budget)
    {
        FEntries.clear();
        FRowEntries.assign(1, 0);
        FPresent = 0;
        FBudget = Budget;
    }
    bool Full() const
    {
        return static_cast<std::int64_t>((FEntries.size() + kChannels) * sizeof(TMivoXMPatternEntry) +
                                         (FRowEntries.size() + 1) * sizeof(std::uint32_t)) > FBudget;
    }
    TMivoXMPatternNote& Cell(std::int32_t Channel)
    {
        const auto c = static_cast<std::size_t>(Channel & (kChannels - 1));
        if (!(FPresent >> c & 1)) {
            FRow[c] = {};
            FPresent |= std::uint64_t{1} << c;
        }
        return FRow[c];
    }
    void EndRow()
    {
        for (std::uint64_t bits = FPresent; bits != 0; bits &= bits - 1) {
            const auto c = static_cast<std::int32_t>(std::countr_zero(bits));
            FEntries.push_back({c, FRow[static_cast<std::size_t>(c)]});
        }
        FRowEntries.push_back(static_cast<std::uint32_t>(FEntries.size()));
        FPresent = 0;
    }
    std::int32_t Rows() const { return static_cast<std::int32_t>(FRowEntries.size()) - 1; }
    // Gives the pattern its rows (exactly the memory they need) and answers what it holds.
    std::int64_t Store(TMivoXMPattern& Pattern, std::int32_t Rows)
    {
        Pattern.SetSparse(Rows, std::vector<TMivoXMPatternEntry>(FEntries.begin(), FEntries.end()),
                          FEntries.empty() ? std::vector<std::uint32_t>{}
                                           : std::vector<std::uint32_t>(FRowEntries.begin(), FRowEntries.end()));
        return Pattern.HeldBytes();
    }

private:
    std::vector<TMivoXMPatternEntry> FEntries;   // reused from pattern to pattern
    std::vector<std::uint32_t> FRowEntries;
    std::array<TMivoXMPatternNote, kChannels> FRow{};
    std::uint64_t FPresent = 0;
    std::int64_t FBudget = 0;
};

} // namespace mivoxm
