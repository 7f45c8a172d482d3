/*
 * Checks the pattern and module containers apart from any file reader. A pattern stores rows + 1
 * rows of cells and drops writes outside them. Clear keeps a pattern's row count but frees its
 * cells, and the module's Clear resets everything except the channel count. The MIDI macro table
 * holds fixed-width slots that start with default strings and cut longer text to the slot's width.
 */
#include "tests/support/LoadModule.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace mivoxm;
using testing_support::NewModule;

// A pattern that was never sized still answers reads with an empty cell.
TEST(Pattern, NeverFilledReadsEmpty)
{
    TMivoXMPattern p;
    EXPECT_EQ(p.GetNote(5, 3), TMivoXMPatternNote{});
}

TEST(Pattern, SizeHasOneSpareRow)
{
    TMivoXMPattern p;
    p.SetSize(64, 4);
    // 64 rows plus the spare row, times 4 channels: 65 x 4 = 260 cells.
    EXPECT_EQ(p.FNotes.size(), 260u);
    p.SetNote(64, 3, {1, 2, 3, 4, 5});
    EXPECT_EQ(p.GetNote(64, 3).Parameter, 5);
    // Row 65 lies past the spare row, so the write is dropped and the read is empty.
    p.SetNote(65, 0, {1, 2, 3, 4, 5});
    EXPECT_EQ(p.GetNote(65, 0), TMivoXMPatternNote{});
    p.Clear();
    EXPECT_EQ(p.FRows, 64);
    EXPECT_TRUE(p.FNotes.empty());
}

TEST(Module, ClearKeepsChannelCountAndEmptiesTheRest)
{
    auto m = NewModule();
    m->FChannelCount = 6;
    m->FOrders[3] = 7;
    m->FLoaded = true;
    m->FInstruments[1] = std::make_unique<TMivoXMInstrument>();
    m->FPatterns[2]->SetSize(10, 6);
    m->FChannels[0]->FVibratoDepth = 9;
    m->FChannelSettings[0].Name = "lead";
    m->Clear();
    EXPECT_EQ(m->FChannelCount, 6);
    EXPECT_FALSE(m->FLoaded);
    EXPECT_EQ(m->FOrders[3], 0);
    EXPECT_EQ(m->FInstruments[1], nullptr);
    EXPECT_EQ(m->FPatterns[2]->FRows, 10);
    EXPECT_TRUE(m->FPatterns[2]->FNotes.empty());
    EXPECT_EQ(m->FChannels[0]->FVibratoDepth, 0);
    EXPECT_EQ(m->FChannelSettings[0].Name, "");
    EXPECT_EQ(m->FMasterVolume, 128);
}

TEST(Module, MidiDefaults)
{
    auto m = NewModule();
    // Indices run through the global macros, then kParameterMacros parameter slots, then filtered
    // slots. Slot 16 of the last group is empty.
    EXPECT_EQ(m->Macro(0), "FF");
    EXPECT_EQ(m->Macro(3), "9c n v");
    EXPECT_EQ(m->Macro(8), "Cc p");
    EXPECT_EQ(m->Macro(kGlobalMacros), "F0F000z");
    EXPECT_EQ(m->Macro(kGlobalMacros + kParameterMacros + 0), "F0F00100");
    EXPECT_EQ(m->Macro(kGlobalMacros + kParameterMacros + 1), "F0F00108");
    EXPECT_EQ(m->Macro(kGlobalMacros + kParameterMacros + 15), "F0F00178");
    EXPECT_EQ(m->Macro(kGlobalMacros + kParameterMacros + 16), "");
    EXPECT_FALSE(m->FMidiConfigLoaded);
}

TEST(Module, LongMacroKeepsThirtyTwoCharactersWithoutTerminator)
{
    auto m = NewModule();
    const std::string forty(40, 'A');
    m->SetMidiMacro(5, forty);
    // Only 32 of the 40 characters are kept, with no terminator, so the whole slot holds text and
    // slot 6 starts right after it.
    EXPECT_EQ(m->Macro(5), std::string(32, 'A'));
    EXPECT_EQ(m->FMidiConfig[6 * kMacroChars], 0); // the next slot is untouched
}
