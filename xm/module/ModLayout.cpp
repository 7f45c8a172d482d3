// The MOD family's layouts. Tags name the channels; Soundtracker's untagged 15-sample files
// are told from other data by headers only a module has; and a 4-channel tag whose file
// holds 8 channels is found by which reading accounts for the file's bytes.
#include "xm/module/ModLayout.h"

#include "xm/module/ReadCursor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mivoxm {
namespace {

constexpr std::int32_t kHeader31 = 1084;
constexpr std::int32_t kHeader15 = 600;
constexpr std::int32_t kTagAt = 1080;
// Soundtracker 2.6 ("MTN\0") and Ice Tracker ("IT10") sign their files here: 31 samples, then
// an order list of four tracks a position, then tracks. No layout of this reader's.
constexpr std::int32_t kTrackSignatureAt = 1464;
constexpr std::int32_t kCellBytes = 4;
constexpr std::int32_t kChannelBytes = 64 * kCellBytes; // one channel of a 64-row pattern
constexpr std::int32_t kSampleHeaderBytes = 30;
constexpr std::int32_t kOrderBytes = 128;

bool Is(const std::uint8_t* p, const char* text) { return std::memcmp(p, text, 4) == 0; }
// A count's digit; any other character makes the count negative, and the tag refused.
std::int32_t Digit(std::uint8_t c) { return c >= '0' && c <= '9' ? std::int32_t{c} - '0' : -1000; }

// A cell a tracker could have written: a sample number 0..31, no period or one within the
// widest octave range trackers of the family used.
bool PlausibleCell(const std::uint8_t* b)
{
    const std::int32_t instrument = (b[0] & 0xF0) | (b[2] >> 4);
    const std::int32_t period = (b[0] & 0x0F) << 8 | b[1];
    return instrument <= 31 && (period == 0 || (period >= 28 && period <= 3424));
}

// ProTracker's periods of its 5 octaves at finetune 0, the values its patterns store.
constexpr std::array<std::int32_t, 60> kTablePeriods{
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906, 856, 808, 762, 720, 678, 640, 604, 570,
    538,  508,  480,  453,  428,  404,  381,  360,  339,  320,  302,  285, 269, 254, 240, 226, 214, 202, 190, 180,
    170,  160,  151,  143,  135,  127,  120,  113,  107,  101,  95,   90,  85,  80,  75,  71,  67,  63,  60,  56};

// Whether bytes read as pattern cells look like a tracker's: at most one cell in 16 that no
// tracker writes, and of the cells with a note, at least half on the period table (within 2,
// for trackers that round differently). Sample data read as cells fails one or the other:
// loud sounds fill the sample number's high bits, quiet ones make periods off the table.
bool SanePatternData(std::span<const std::uint8_t> Bytes)
{
    std::int64_t cells = 0, implausible = 0, notes = 0, tabled = 0;
    for (std::size_t at = 0; at + kCellBytes <= Bytes.size(); at += kCellBytes) {
        const std::uint8_t* b = &Bytes[at];
        ++cells;
        if (!PlausibleCell(b)) {
            ++implausible;
            continue;
        }
        const std::int32_t period = (b[0] & 0x0F) << 8 | b[1];
        if (period == 0)
            continue;
        ++notes;
        tabled += std::any_of(kTablePeriods.begin(), kTablePeriods.end(),
                              [&](std::int32_t p) { return std::abs(p - period) <= 2; });
    }
    return implausible * 16 <= cells && (notes < 8 || tabled * 2 >= notes);
}

// The highest pattern number of the first Count orders (numbers 128 and above left out).
std::int32_t HighestOrder(const std::uint8_t* Orders, std::int32_t Count = kOrderBytes)
{
    std::int32_t highest = 0;
    for (std::int32_t i = 0; i < Count; ++i)
        if (Orders[i] < 128)
            highest = std::max<std::int32_t>(highest, Orders[i]);
    return highest;
}

// Soundtracker's untagged files have nothing but their headers to be known by: 15 sample
// headers with finetune 0, volumes up to 64 and lengths no longer than the file (a file cut
// short may hold less of a sample, never a sample longer than itself); a song of 1 to 128
// positions whose orders name patterns below 128. Names may hold any byte (editors left
// control characters in them), and the order entries past the song's length are not looked
// at (some files have garbage there). Fifteen zero finetune bytes alone leave random data
// one chance in 2^120.
bool SoundtrackerHeaders(const std::uint8_t* Head, std::int64_t FileSize)
{
    const std::uint8_t songLength = Head[470];
    if (songLength < 1 || songLength > 128)
        return false;
    const std::uint8_t* orders = Head + 472;
    if (std::any_of(orders, orders + songLength, [](std::uint8_t o) { return o >= 128; }))
        return false;
    for (std::int32_t k = 0; k < 15; ++k) {
        const std::uint8_t* h = Head + 20 + k * kSampleHeaderBytes;
        if (h[24] != 0 || h[25] > 64 || std::int64_t{BigWord(h + 22)} * 2 > FileSize)
            return false;
    }
    return true;
}

// An "M.K." file (or another 4-channel tag) may hold 8 channels. Both readings need the same
// header and sample bytes; they differ in the P × 1024 bytes after the 4-channel patterns,
// which 8 channels read as the second half of the pattern data and 4 as the first samples.
// 8 channels only when those bytes read as sane pattern data (a 4-channel file's size may
// happen to fit 8 channels exactly), and then when that reading fits the file exactly or
// accounts for it better: it leaves fewer bytes over, or both readings find the samples cut
// short.
bool EightChannelsAccountBetter(std::span<const std::uint8_t> File, std::int64_t HeaderSize, std::int64_t Patterns,
                                std::int64_t SampleBytes)
{
    const std::int64_t half = Patterns * 4 * kChannelBytes;
    const std::int64_t after4 = static_cast<std::int64_t>(File.size()) - HeaderSize - half; // sample bytes, 4 channels
    const std::int64_t after8 = after4 - half;
    if (after8 < 0 || !SanePatternData(File.subspan(static_cast<std::size_t>(HeaderSize + half),
                                                     static_cast<std::size_t>(half))))
        return false;
    if (after8 == SampleBytes)
        return true;
    if (after4 == SampleBytes)
        return false;
    return after4 < SampleBytes || std::abs(after8 - SampleBytes) < std::abs(after4 - SampleBytes);
}

} // namespace

std::int32_t ModChannelsFromTag(const std::uint8_t t[4])
{
    std::int32_t count;
    if (Is(t, "M.K.") || Is(t, "M!K!") || Is(t, "M&K!") || Is(t, "N.T.") || Is(t, "FEST"))
        return 4;
    if (Is(t, "CD61"))
        return 6;
    if (Is(t, "OCTA") || Is(t, "OKTA") || Is(t, "CD81") || Is(t, "WOW!"))
        return 8;
    if (t[0] == 'T' && t[1] == 'D' && t[2] == 'Z') // TakeTracker
        count = Digit(t[3]);
    else if ((t[0] == 'F' && t[1] == 'L' && t[2] == 'T') || (t[0] == 'E' && t[1] == 'X' && t[2] == 'O')) // Startrekker
        count = Digit(t[3]);
    else if (t[0] == 'F' && t[1] == 'A' && t[2] == '0') // Digital Tracker
        count = Digit(t[3]);
    else if (t[1] == 'C' && t[2] == 'H' && t[3] == 'N') // FastTracker, TakeTracker
        count = Digit(t[0]);
    else if (t[2] == 'C' && t[3] == 'N') // TakeTracker
        count = Digit(t[0]) * 10 + Digit(t[1]);
    else if (t[2] == 'C' && t[3] == 'H') // FastTracker
        count = Digit(t[0]) * 10 + Digit(t[1]);
    else if (t[0] == 'E' && t[1] == 'X')
        count = Digit(t[2]) * 10 + Digit(t[3]);
    else
        return 0;
    return count >= 0 ? count : -1;
}

bool ModTagSplitsPatterns(const std::uint8_t Tag[4]) { return Is(Tag, "FLT8") || Is(Tag, "EXO8"); }

std::optional<TModLayout> ModLayoutOf(std::span<const std::uint8_t> File)
{
    std::array<std::uint8_t, kHeader31> head{}; // a short file reads as zeros
    std::copy_n(File.begin(), std::min<std::size_t>(File.size(), head.size()), head.begin());
    const std::uint8_t* tag = &head[kTagAt];
    if (tag[0] == 'P' && tag[1] == 'P') // PowerPacker's packed files
        return std::nullopt;
    const std::int32_t tagChannels = ModChannelsFromTag(tag);
    if (tagChannels < 0)
        return std::nullopt;

    TModLayout layout;
    const bool tagged = tagChannels > 0;
    if (tagged) {
        layout.Channels = tagChannels;
        layout.SplitPatterns = ModTagSplitsPatterns(tag);
    } else {
        layout.Samples = 15;
        layout.HeaderSize = kHeader15;
        layout.SongAt = 470;
    }
    const auto fileSize = static_cast<std::int64_t>(File.size());
    std::int64_t sampleBytes = 0;
    for (std::int32_t k = 0; k < layout.Samples; ++k)
        sampleBytes += std::int64_t{BigWord(&head[static_cast<std::size_t>(20 + k * kSampleHeaderBytes + 22)])} * 2;
    const std::uint8_t* orders = &head[static_cast<std::size_t>(layout.SongAt + 2)];
    const std::int32_t highest = HighestOrder(orders);
    std::int32_t patterns = highest + 1;
    auto patternEnd = [&](std::int64_t Count, std::int64_t Channels) {
        return layout.HeaderSize + Count * Channels * kChannelBytes;
    };

    if (!tagged && !SoundtrackerHeaders(head.data(), fileSize))
        return std::nullopt;
    // An untagged file with the track formats' signature is one of them, not a 15-sample
    // module (whose headers it may pass): refused rather than played as garbage.
    if (!tagged && fileSize >= kTrackSignatureAt + 4 &&
        (std::memcmp(&File[kTrackSignatureAt], "MTN\0", 4) == 0 || std::memcmp(&File[kTrackSignatureAt], "IT10", 4) == 0))
        return std::nullopt;
    // The patterns a 15-sample file stores are counted from the whole order list, as for
    // tagged files, unless the file cannot hold them: then from the positions the song plays
    // (the entries after its end being garbage).
    if (!tagged && fileSize < patternEnd(patterns, layout.Channels))
        patterns = HighestOrder(orders, head[static_cast<std::size_t>(layout.SongAt)]) + 1;
    if (layout.SplitPatterns) {
        // The halves of pattern n are 4-channel patterns 2n and 2n + 1, so the orders name
        // even numbers. Orders that name odd ones count whole patterns; so do even ones
        // when only that reading fits the file, or fits it better.
        const bool allEven = std::none_of(orders, orders + kOrderBytes, [](std::uint8_t o) { return o < 128 && o % 2 != 0; });
        const std::int32_t halved = highest / 2 + 1;
        auto misfit = [&](std::int32_t Count) { return std::abs(fileSize - patternEnd(Count, 8) - sampleBytes); };
        layout.HalveOrders =
            allEven && !(fileSize >= patternEnd(patterns, 8) && misfit(patterns) < misfit(halved));
        if (layout.HalveOrders)
            patterns = halved;
    } else if (layout.Channels == 4 && EightChannelsAccountBetter(File, layout.HeaderSize, patterns, sampleBytes)) {
        layout.Channels = 8;
    }
    // An order list naming more patterns than ProTracker's 64 in a file that does not hold
    // them: the patterns it holds count.
    const auto held = static_cast<std::uint32_t>(fileSize - layout.HeaderSize - sampleBytes) /
                      static_cast<std::uint32_t>(layout.Channels * kChannelBytes);
    if (tagged && !Is(tag, "M!K!") && patterns > 64 && held < static_cast<std::uint32_t>(patterns))
        patterns = static_cast<std::int32_t>(held);
    // The patterns must be whole; the samples get what follows them.
    if (fileSize < patternEnd(patterns, layout.Channels))
        return std::nullopt;
    layout.Patterns = patterns;
    return layout;
}

} // namespace mivoxm
