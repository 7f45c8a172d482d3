// The IT reader: header fields and channel settings, the message, the MIDI block and the
// edit history before it, samples in every stored form with their loops, instruments in
// both forms with keyboard and envelopes, sample mode, packed patterns with repeated
// values, and pointers that lead nowhere.
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <string>

using namespace mivoxm;
using testing_support::Bytes;
using testing_support::ItBuilder;
using testing_support::ItCell;
using testing_support::ItInstrument;
using testing_support::ItNote;
using testing_support::ItSample;
using testing_support::LoadModule;

namespace {

// Starts every test from the same small file: one pattern of 32 rows, one sample of six values and
// one untouched instrument. The values are multiples of 256, so 8-bit data holds each value's high
// byte.
ItBuilder SimpleIt()
{
    ItBuilder b;
    b.AddPattern(32);
    ItSample s;
    s.Values = {0, 2560, 5120, 2560, 0, -2560};
    b.Samples.push_back(s);
    b.Instruments.push_back({});
    return b;
}

// Wrong loads are reported as non-fatal failures, not asserts, so the module is always returned
// and the caller's own checks still run.
std::unique_ptr<TMivoXMModule> LoadIt(const ItBuilder& b)
{
    bool ok = false;
    auto m = LoadModule(b.Build(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m->FFormat, TMivoXMFormat::It);
    return m;
}

} // namespace

TEST(ItReader, HeaderTempoFrom31Up)
{
    // Stored tempos 0 and 30 both play at 125, while 31, 32 and 255 are kept as stored, so the cut
    // falls between 30 and 31.
    for (const auto& [stored, played] : {std::pair{0, 125}, {30, 125}, {31, 31}, {32, 32}, {255, 255}}) {
        ItBuilder b = SimpleIt();
        b.Tempo = stored;
        EXPECT_EQ(LoadIt(b)->FInitialTempo, played) << stored;
    }
}

TEST(ItReader, HeaderFieldsAndChannels)
{
    ItBuilder b = SimpleIt();
    // The title holds a NUL in the middle, and the reader turns it into a space instead of ending
    // the name there.
    b.Title = std::string("lead\0ing", 8);
    b.Flags = 0x3C; // mono, instruments, linear, old effects, compatible Gxx
    // 200 is past IT's global volume range and is held as 128.
    b.GlobalVolume = 200;
    b.MixingVolume = 80;
    // A speed of 0 is not kept: the module starts at speed 6.
    b.Speed = 0;
    b.Tempo = 31;
    b.Separation = 64;
    b.Cwt = 0x0217;
    // Channel pans of 0..64 are scaled by 4 and capped at 255, so 0 gives 0 and 64 gives 255. For
    // the disabled channel, 0x80 | 16 keeps its pan of 16 × 4 = 64.
    b.ChannelPan[0] = 0;
    b.ChannelPan[1] = 64;
    b.ChannelPan[2] = 100;       // surround
    b.ChannelPan[3] = 0x80 | 16; // disabled
    b.ChannelPan[4] = 90;        // undefined: the right
    b.ChannelVolume[1] = 20;
    // 99 is past the channel volume range and comes out as 64.
    b.ChannelVolume[2] = 99;
    // The only cell is on channel 6 (counting from 0), so the channel count comes out as 7.
    b.Put(0, 0, 6, {ItNote(5, 0), 1, -1, 0, 0});
    auto m = LoadIt(b);
    EXPECT_EQ(m->FName, "lead ing");
    EXPECT_FALSE(m->FStereo);
    EXPECT_TRUE(m->FInstrumentMode);
    EXPECT_TRUE(m->FLinearSlides);
    EXPECT_TRUE(m->FOldEffects);
    EXPECT_TRUE(m->FCompatibleGxx);
    EXPECT_EQ(m->FHeaderGlobalVolume, 128);
    EXPECT_EQ(m->FGlobalVolume, 128); // on IT's own scale, 0..128
    EXPECT_EQ(m->FMixingVolume, 80);
    EXPECT_EQ(m->FInitialSpeed, 6);
    EXPECT_EQ(m->FInitialTempo, 31); // the lowest header tempo kept
    EXPECT_EQ(m->FPanSeparation, 64);
    EXPECT_EQ(m->FCreatedWith, 0x0217);
    EXPECT_EQ(m->FCompatibleWith, 0x0214);
    EXPECT_TRUE(m->FRules.OrderMarkers);
    EXPECT_EQ(m->FChannelCount, 7); // the last channel with a cell
    const auto& s = m->FChannelSettings;
    EXPECT_EQ(s[0].Panning, 0);
    EXPECT_EQ(s[1].Panning, 255);
    EXPECT_TRUE(s[2].Surround);
    EXPECT_EQ(s[2].Panning, 128);
    EXPECT_TRUE(s[3].Disabled);
    EXPECT_EQ(s[3].Panning, 64);
    EXPECT_EQ(s[4].Panning, 255);
    EXPECT_EQ(s[1].Volume, 20);
    EXPECT_EQ(s[2].Volume, 64);
    // The mono flag acts on playback: after Reset, channel 1 sits at 128 although its setting says
    // 255.
    m->Reset();
    EXPECT_EQ(m->FChannels[1]->FPanning, 128); // mono
    // 0x0D sets the low (stereo) bit that 0x3C lacked, so the same channel keeps its 255 after
    // Reset.
    b.Flags = 0x0D;
    auto stereo = LoadIt(b);
    stereo->Reset();
    EXPECT_EQ(stereo->FChannels[1]->FPanning, 255);
}

TEST(ItReader, MessageMidiBlockAndEditHistory)
{
    ItBuilder b = SimpleIt();
    // The message's carriage return is read back as a newline.
    b.Message = "first line\rsecond";
    b.HistoryEntries = 3;
    // The block starts as all zeros, so every macro not written here reads back empty.
    Bytes midi(kMidiConfigBytes, 0);
    const std::string sf0 = "F0F000z", z80 = "F0F00160";
    // The string placed at the parameter macro base is read back through Macro(kGlobalMacros). The
    // one at the fixed macro base is read through Macro(kGlobalMacros + kParameterMacros).
    std::copy(sf0.begin(), sf0.end(), midi.begin() + kParameterMacroBase);
    std::copy(z80.begin(), z80.end(), midi.begin() + kFixedMacroBase);
    b.MidiConfig = midi;
    auto m = LoadIt(b);
    EXPECT_EQ(m->FMessage, "first line\nsecond");
    EXPECT_TRUE(m->FMidiConfigLoaded);
    EXPECT_EQ(m->Macro(kGlobalMacros), "F0F000z");
    EXPECT_EQ(m->Macro(kGlobalMacros + kParameterMacros), "F0F00160");
    EXPECT_EQ(m->Macro(0), ""); // the file's block, not the defaults
    // A history whose count would run past the first block is no history: the MIDI block
    // is then looked for right after the tables (and here not found: its bytes are no text).
    Bytes file = b.Build();
    // The byte just past the header (0xC0), the order list and the 4-byte pointers of every
    // instrument, sample and pattern is where the edit history count starts.
    const std::size_t tables = 0xC0 + b.Orders.size() + 4 * (b.Instruments.size() + b.Samples.size() + b.Patterns.size());
    // Raising the count's low byte to 0xFF claims more history entries than fit before the first
    // block.
    file[tables] = 0xFF;
    auto n = LoadModule(file);
    EXPECT_FALSE(n->FMidiConfigLoaded);
    // Without the file's block, macro 0 holds "FF" instead of the empty string the file's block
    // gave it.
    EXPECT_EQ(n->Macro(0), "FF");
    // A message bit without its flag in the header: no message.
    file = b.Build();
    // The low bit of header byte 0x2E is the message flag; clearing it drops the message although
    // its bytes remain.
    file[0x2E] &= 0xFE;
    EXPECT_EQ(LoadModule(file)->FMessage, "");
}

TEST(ItReader, SamplesInEveryStoredForm)
{
    const std::vector<std::int16_t> eight = {0, 0x1200, -0x3400, 0x7F00, -0x8000};
    const std::vector<std::int16_t> sixteen = {0, 0x1234, -0x1234, 0x7FFF, -0x8000};
    // Each stored byte is the change in the high byte from the previous value. For example, 0x1200
    // then -0x3400 gives 0x12 and then -0x34 - 0x12 = -0x46, stored as 0xBA.
    auto delta8 = [](const std::vector<std::int16_t>& v) {
        Bytes b;
        int previous = 0;
        for (std::int16_t x : v) {
            b.push_back(static_cast<std::uint8_t>((x >> 8) - previous));
            previous = x >> 8;
        }
        return b;
    };
    // Writes the high byte first, the reverse of the builder's order.
    auto bigEndian = [](const std::vector<std::int16_t>& v) {
        Bytes b;
        for (std::int16_t x : v) {
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(x) >> 8));
            b.push_back(static_cast<std::uint8_t>(x));
        }
        return b;
    };
    struct Case {
        const char* What;
        bool Bits16, Stereo;
        int Convert;
        std::vector<std::int16_t> Values;
        Bytes Stored; // empty: written by the builder
    };
    // Convert holds the flags: bit 0 signed, bit 1 big-endian, bit 2 delta. So 1 is signed, 0
    // unsigned, 5 signed deltas and 3 signed big-endian.
    const Case cases[] = {
        {"8-bit signed", false, false, 1, eight, {}},
        {"8-bit unsigned", false, false, 0, eight, {}},
        {"16-bit signed", true, false, 1, sixteen, {}},
        {"16-bit unsigned", true, false, 0, sixteen, {}},
        {"16-bit stereo", true, true, 1, {1, -2, 3, -4, 5, -6}, {}},
        {"8-bit deltas", false, false, 5, eight, delta8(eight)},
        {"16-bit big-endian", true, false, 3, sixteen, bigEndian(sixteen)},
    };
    for (const Case& c : cases) {
        ItBuilder b = SimpleIt();
        ItSample& s = b.Samples[0];
        s.Values = c.Values;
        s.Bits16 = c.Bits16;
        s.Stereo = c.Stereo;
        s.Convert = c.Convert;
        Bytes file = b.Build();
        // The hand-made bytes are as long as the data the builder writes and overwrite it at the
        // file's end, where the sample data lies.
        if (!c.Stored.empty())
            std::copy(c.Stored.begin(), c.Stored.end(), file.end() - static_cast<std::ptrdiff_t>(c.Stored.size()));
        auto m = LoadModule(file);
        ASSERT_EQ(m->FFormat, TMivoXMFormat::It) << c.What;
        const TMivoXMSample& sample = *m->FSampleBank[0];
        const int channels = c.Stereo ? 2 : 1;
        // Length counts frames, so the six stereo values make 3.
        EXPECT_EQ(sample.FLength, static_cast<int>(c.Values.size()) / channels) << c.What;
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            EXPECT_EQ(sample.FData[i], c.Values[i]) << c.What << " value " << i;
    }
}

TEST(ItReader, ACompressedSample)
{
    ItBuilder b = SimpleIt();
    ItSample& s = b.Samples[0];
    s.Values.clear();
    s.LengthField = 5;
    // These are the bytes of the worked 8-bit block: a two-byte length of 7, then the packed
    // fields.
    s.Compressed = {0x07, 0x00, 0x05, 0x06, 0xFA, 0x60, 0xED, 0xC3, 0x00};
    // Convert 1 decodes once-integrated (2.14). Convert 5 adds bit 2 and decodes twice-integrated
    // (2.15). Each value is scaled by 256 as 8-bit data.
    for (auto [convert, expected] : {std::pair{1, std::vector<int>{5, 3, 6, -4, -3}}, std::pair{5, std::vector<int>{5, 8, 14, 10, 7}}}) {
        s.Convert = convert;
        auto m = LoadIt(b);
        const TMivoXMSample& sample = *m->FSampleBank[0];
        ASSERT_EQ(sample.FLength, 5) << convert;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(sample.FData[i], expected[static_cast<std::size_t>(i)] * 256) << convert;
    }
}

TEST(ItReader, SampleFieldsAndLoops)
{
    ItBuilder b = SimpleIt();
    ItSample& s = b.Samples[0];
    s.Values.assign(100, 0);
    s.Name = std::string("snare\0(2)", 9);
    // 70 is above the sample volume range and is held as 64.
    s.Volume = 70;
    s.GlobalVolume = 33;
    // Like channel pans, 16 is scaled by 4 to 64.
    s.Pan = 16;
    // 16726 is twice 8363, one octave up, so the relative note is 12.
    s.C5Speed = 16726;
    s.Loop = true;
    // Ping-pong applies to the loop only; the sustain loop stays forward.
    s.PingPong = true;
    s.LoopBegin = 10;
    // The loop runs from 10 to 40, giving a length of 30. The sustain loop from 50 to 300 is cut
    // at the sample's 100 frames, giving a length of 50.
    s.LoopEnd = 40;
    s.Sustain = true;
    s.SustainBegin = 50;
    s.SustainEnd = 300; // cut to the sample's end
    s.VibratoSpeed = 8;
    // A depth of 90 comes out as 64.
    s.VibratoDepth = 90;
    s.VibratoRate = 3;
    s.VibratoType = 2;
    auto m = LoadIt(b);
    const TMivoXMSample& x = *m->FSampleBank[0];
    EXPECT_EQ(x.FName, "snare (2)");
    EXPECT_EQ(x.FVolume, 64);
    EXPECT_EQ(x.FGlobalVolume, 33);
    EXPECT_TRUE(x.FHasPanning);
    EXPECT_EQ(x.FPanning, 64);
    EXPECT_EQ(x.FMiddleCRate, 16726);
    EXPECT_EQ(x.FRelativeNote, 12);
    EXPECT_TRUE(x.FLoop && x.FPingPong);
    EXPECT_EQ(x.FLoopStart, 10);
    EXPECT_EQ(x.FLoopLength, 30);
    EXPECT_TRUE(x.FSustainLoop);
    EXPECT_FALSE(x.FSustainPingPong);
    EXPECT_EQ(x.FSustainStart, 50);
    EXPECT_EQ(x.FSustainLength, 50);
    EXPECT_EQ(x.FVibratoSpeed, 8);
    EXPECT_EQ(x.FVibratoDepth, 64);
    EXPECT_EQ(x.FVibratoRate, 3);
    EXPECT_EQ(x.FVibratoType, 2);
    // No sample flag: a header without data. No C5Speed: 8363. Loops without room: none.
    s.HasData = false;
    s.C5Speed = 0;
    // -1 leaves the sample's pan flag unset, so it has no panning of its own.
    s.Pan = -1;
    auto n = LoadIt(b);
    EXPECT_EQ(n->FSampleBank[0]->FLength, 0);
    EXPECT_EQ(n->FSampleBank[0]->FMiddleCRate, 8363);
    EXPECT_FALSE(n->FSampleBank[0]->FLoop);
    EXPECT_FALSE(n->FSampleBank[0]->FSustainLoop);
    EXPECT_FALSE(n->FSampleBank[0]->FHasPanning);
}

TEST(ItReader, InstrumentsKeyboardAndEnvelopes)
{
    ItBuilder b = SimpleIt();
    b.Samples.push_back(b.Samples[0]);
    ItInstrument& in = b.Instruments[0];
    in.Name = "pad";
    in.Nna = 2;
    in.Dct = 1;
    in.Dca = 2;
    // 2000 is held as 1024 × 64: the value stops at 1024 and each unit counts 64.
    in.Fadeout = 2000;
    in.Pps = -40;
    in.Ppc = 60;
    in.GlobalVolume = 100;
    in.Pan = 48;
    in.RandomVolume = 10;
    in.RandomPan = 20;
    in.Cutoff = 90;
    in.Resonance = 30;
    in.MidiChannel = 3;
    in.MidiProgram = 7;
    in.MidiBank = 300;
    in.Keyboard[60] = {62, 2};  // C-5 plays D-5 of sample 2
    // An out-of-range note keeps the key's own note (61), and a sample past the two that exist
    // becomes 0.
    in.Keyboard[61] = {200, 9}; // a note and a sample that are not there
    // Flags 0x07 turn on the envelope, loop and sustain. The third point goes back in time (tick 5
    // after 10) and is raised to 10, and its 80 is held as 64.
    in.Volume = {0x07, {{0, 64}, {10, 32}, {5, 80}, {40, 0}}, 1, 2, 0, 1};
    // The pan value 40 is past the range and comes out as 32.
    in.Panning = {0x03, {{0, -32}, {20, 40}}, 1, 0, 0, 0};
    // 0x80 on top of the enable bit makes the pitch envelope a filter envelope.
    in.Pitch = {0x81, {{0, 0}, {30, -12}}, 0, 0, 0, 0};
    auto m = LoadIt(b);
    const TMivoXMInstrument& x = *m->FInstruments[1];
    EXPECT_EQ(x.FName, "pad");
    EXPECT_EQ(x.FNewNoteAction, TMivoXMNewNoteAction::Off);
    EXPECT_EQ(x.FDuplicateCheck, TMivoXMDuplicateCheck::Note);
    EXPECT_EQ(x.FDuplicateAction, TMivoXMDuplicateAction::Fade);
    EXPECT_EQ(x.FFadeout, 1024 * 64);
    EXPECT_EQ(x.FPitchPanSeparation, -32);
    EXPECT_EQ(x.FPitchPanCenter, 60);
    EXPECT_EQ(x.FGlobalVolume, 100);
    EXPECT_EQ(x.FDefaultPanning, 48);
    EXPECT_EQ(x.FRandomVolume, 10);
    EXPECT_EQ(x.FRandomPanning, 20);
    EXPECT_EQ(x.FFilterCutoff, 90);
    EXPECT_EQ(x.FFilterResonance, 30);
    EXPECT_EQ(x.FMidiChannel, 3);
    EXPECT_EQ(x.FMidiProgram, 7);
    EXPECT_EQ(x.FMidiBank, 300);
    EXPECT_EQ(x.FKeyboard[60], (TMivoXMKey{62, 2}));
    EXPECT_EQ(x.FKeyboard[61], (TMivoXMKey{61, 0}));
    EXPECT_EQ(x.FKeyboard[0], (TMivoXMKey{0, 1}));
    // The engine's C-4 (49) is IT's C-5: sample 2; its C#-4 none; its C-0 (1) IT's C-1 (12).
    EXPECT_EQ(x.SampleForNote(49), m->FSampleBank[1].get());
    EXPECT_EQ(x.SampleForNote(50), nullptr);
    EXPECT_EQ(x.SampleForNote(1), m->FSampleBank[0].get());
    const TMivoXMEnvelope& v = x.FVolumeEnvelope;
    EXPECT_TRUE(v.FEnabled && v.FLoop && v.FSustain && !v.FCarry && !v.FFilter);
    ASSERT_EQ(v.FCount, 4);
    // Ticks never go back; values stay in range.
    EXPECT_EQ(v.FPoints[2].X, 10);
    EXPECT_EQ(v.FPoints[2].Y, 64);
    EXPECT_EQ(v.FPoints[3].X, 40);
    EXPECT_EQ(v.FLoopStart, 1);
    EXPECT_EQ(v.FLoopEnd, 2);
    EXPECT_EQ(v.FSustainPoint, 0);
    EXPECT_EQ(v.FSustainEnd, 1);
    EXPECT_EQ(x.FPanningEnvelope.FPoints[0].Y, -32);
    EXPECT_EQ(x.FPanningEnvelope.FPoints[1].Y, 32);
    EXPECT_FALSE(x.FPanningEnvelope.FEnabled == false);
    EXPECT_TRUE(x.FPitchEnvelope.FFilter);
    EXPECT_EQ(x.FPitchEnvelope.FPoints[1].Y, -12);
    // Loops that name points past the last, or end before they start, are off; an
    // envelope without points is off; a count past 25 is 25.
    in.Volume = {0x07, {{0, 64}, {10, 32}}, 1, 2, 1, 0};
    in.Panning = {0x01, {}, 0, 0, 0, 0};
    // The last field asks for 60 points.
    in.Pitch = {0x01, {{0, 1}}, 0, 0, 0, 0, 60};
    auto n = LoadIt(b);
    EXPECT_FALSE(n->FInstruments[1]->FVolumeEnvelope.FLoop);
    EXPECT_FALSE(n->FInstruments[1]->FVolumeEnvelope.FSustain);
    EXPECT_FALSE(n->FInstruments[1]->FPanningEnvelope.FEnabled);
    EXPECT_EQ(n->FInstruments[1]->FPitchEnvelope.FCount, 25);
}

TEST(ItReader, OldInstrumentsBecomeTheNewModel)
{
    ItBuilder b = SimpleIt();
    b.OldInstruments = true;
    ItInstrument& in = b.Instruments[0];
    // Fadeout 40 comes out as 80 × 64, double the value, because old instruments count it against
    // 512.
    in.Fadeout = 40;
    in.Nna = 3;
    in.Dct = 1;
    // The third point's tick 2 is raised to the previous 4, as in the new form. Flags 0x03 give a
    // loop but no sustain.
    in.Volume = {0x03, {{0, 64}, {4, 30}, {2, 10}}, 1, 2, 0, 0};
    auto m = LoadIt(b);
    const TMivoXMInstrument& x = *m->FInstruments[1];
    EXPECT_EQ(m->FCompatibleWith, 0x0100);
    EXPECT_EQ(x.FFadeout, 80 * 64); // 80 against a count of 512 in IT 1.xx
    EXPECT_EQ(x.FNewNoteAction, TMivoXMNewNoteAction::Fade);
    EXPECT_EQ(x.FDuplicateCheck, TMivoXMDuplicateCheck::Note);
    EXPECT_EQ(x.FDuplicateAction, TMivoXMDuplicateAction::Cut);
    const TMivoXMEnvelope& v = x.FVolumeEnvelope;
    EXPECT_TRUE(v.FEnabled && v.FLoop && !v.FSustain);
    ASSERT_EQ(v.FCount, 3);
    EXPECT_EQ(v.FPoints[1].X, 4);
    EXPECT_EQ(v.FPoints[2].X, 4);
    EXPECT_EQ(v.FPoints[2].Y, 10);
    EXPECT_FALSE(x.FPanningEnvelope.FEnabled);
    EXPECT_EQ(x.FGlobalVolume, 128);
    EXPECT_EQ(x.SampleForNote(49), m->FSampleBank[0].get());
}

TEST(ItReader, SampleModeGivesEachSampleAnInstrument)
{
    ItBuilder b = SimpleIt();
    // The keyboard set on the first instrument header below has no effect. Instrument 1 still
    // plays sample 1, and instrument 3 does not exist because there are only two samples.
    b.Flags = 0x09; // no instrument mode: the instrument headers are not used
    b.Samples.push_back(b.Samples[0]);
    b.Samples[1].Name = "second";
    b.Instruments[0].Keyboard = ItInstrument::Keys(2);
    auto m = LoadIt(b);
    ASSERT_TRUE(m->FInstruments[1] && m->FInstruments[2]);
    EXPECT_EQ(m->FInstruments[2]->FName, "second");
    EXPECT_EQ(m->FInstruments[1]->SampleForNote(49), m->FSampleBank[0].get());
    EXPECT_EQ(m->FInstruments[2]->SampleForNote(1), m->FSampleBank[1].get());
    EXPECT_FALSE(m->FInstruments[3]);
}

TEST(ItReader, PackedPatternsWithRepeatedValues)
{
    ItBuilder b = SimpleIt();
    // Row 0: channel 1 with a new mask (note, instrument, volume, command); channel 3 note
    // cut. Row 1: channel 1 repeats all four from memory without a mask byte. Row 2:
    // channel 1 new mask (note off only), channel 2 a note fade and an unknown command.
    b.Patterns[0].Raw = {0x81, 0x0F, 60, 1, 32, 4, 0x20, 0x83, 0x01, 254, 0x00,
                         0x81, 0xF0, 0x00, 0x81, 0x01, 255, 0x82, 0x09, 130, 27, 5, 0x00};
    auto m = LoadIt(b);
    const TMivoXMPattern& p = *m->FPatterns[0];
    EXPECT_EQ(p.FRows, 32);
    EXPECT_EQ(p.GetNote(0, 0), (TMivoXMPatternNote{61, 1, kHasVolume | 32, 4, 0x20}));
    EXPECT_EQ(p.GetNote(0, 2), (TMivoXMPatternNote{kNoteCut, 0, 0, 0, 0}));
    EXPECT_EQ(p.GetNote(1, 0), (TMivoXMPatternNote{61, 1, kHasVolume | 32, 4, 0x20}));
    EXPECT_EQ(p.GetNote(2, 0), (TMivoXMPatternNote{kNoteOff, 0, 0, 0, 0}));
    EXPECT_EQ(p.GetNote(2, 1), (TMivoXMPatternNote{kNoteFade, 0, 0, 0, 0}));
    EXPECT_EQ(p.GetNote(3, 0), TMivoXMPatternNote{});
    // Channel 3 is the highest channel used, so there are 3 channels.
    EXPECT_EQ(m->FChannelCount, 3);
}

TEST(ItReader, PatternsThatAreNotThere)
{
    ItBuilder b = SimpleIt();
    b.Put(0, 31, 0, {ItNote(5, 0), 1, 64, 0, 0});
    b.AddPattern().Absent = true;
    b.AddPattern(0);    // no rows: no such pattern
    // Patterns of 0 rows and of 2000 rows both load as 0 rows. An absent pattern instead gets 64
    // empty rows.
    b.AddPattern(2000); // more rows than any writer allows: likewise
    auto m = LoadIt(b);
    EXPECT_EQ(m->FPatterns[0]->GetNote(31, 0).Note, 61);
    EXPECT_EQ(m->FPatterns[1]->FRows, 64);
    EXPECT_EQ(m->FPatterns[2]->FRows, 0);
    EXPECT_EQ(m->FPatterns[3]->FRows, 0);
    // A pattern, a sample and an instrument whose pointers lead past the file, and a
    // sample header without its magic: empty, and the file loads.
    Bytes file = b.Build();
    const std::size_t instruments = 0xC0 + b.Orders.size();
    const std::size_t samples = instruments + 4 * b.Instruments.size();
    // The pointer tables follow the header and the orders: 4 bytes per instrument, then per
    // sample, then per pattern.
    const std::size_t patterns = samples + 4 * b.Samples.size();
    testing_support::PutLE(file, patterns, 0x7FFFFFF0, 4);
    testing_support::PutLE(file, instruments, 0xFFFFFFFF, 4);
    // Three low bytes are enough to read the sample's offset in a file this small. The first byte
    // there is part of the header's magic, which the next line overwrites.
    const std::uint32_t sampleAt = file[samples] | file[samples + 1] << 8 | file[samples + 2] << 16;
    file[sampleAt] = 'X';
    bool ok = false;
    auto n = LoadModule(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(n->FPatterns[0]->FRows, 64);
    EXPECT_EQ(n->FPatterns[0]->GetNote(31, 0), TMivoXMPatternNote{});
    EXPECT_FALSE(n->FInstruments[1]);
    EXPECT_EQ(n->FSampleBank[0], nullptr);
}

TEST(ItReader, CutFilesTrailingBytesAndWhatIsNoIt)
{
    ItBuilder b = SimpleIt();
    b.Samples[0].Values.assign(1000, 0x3300);
    const Bytes whole = b.Build();
    Bytes longer = whole;
    // Bytes after the last block are ignored, and the sample keeps all 1000 frames.
    longer.insert(longer.end(), 77, 0xAA);
    EXPECT_EQ(LoadModule(longer)->FSampleBank[0]->FLength, 1000);
    // Each 8-bit frame is one byte, so cutting 250 bytes leaves 750 whole frames, and the last of
    // them keeps its value.
    const Bytes cut(whole.begin(), whole.end() - 250);
    auto m = LoadModule(cut);
    ASSERT_EQ(m->FFormat, TMivoXMFormat::It);
    EXPECT_EQ(m->FSampleBank[0]->FLength, 750);
    EXPECT_EQ(m->FSampleBank[0]->FData[749], 0x3300);
    // Cut inside its pointer tables, or shorter than its header: no module.
    bool ok = true;
    // 0xC3 bytes end inside the pointer tables, and 0xBF bytes are shorter than the 0xC0-byte
    // header: both fail.
    LoadModule(Bytes(whole.begin(), whole.begin() + 0xC3), &ok);
    EXPECT_FALSE(ok);
    LoadModule(Bytes(whole.begin(), whole.begin() + 0xBF), &ok);
    EXPECT_FALSE(ok);
}

TEST(ItReader, TheRichSeedsLoadWhole)
{
    // Each rich file is loaded twice, once with instruments and once in sample mode. In both, the
    // second sample is stereo and the fourth decodes as 2.15 data.
    for (bool instruments : {true, false}) {
        auto m = LoadModule(testing_support::RichIt(instruments));
        ASSERT_EQ(m->FFormat, TMivoXMFormat::It);
        EXPECT_EQ(m->FInstrumentMode, instruments);
        EXPECT_EQ(m->FMessage, "rich\ntest");
        ASSERT_EQ(m->FSampleBank.size(), 4u);
        EXPECT_EQ(m->FSampleBank[1]->FChannels, 2);
        EXPECT_EQ(m->FSampleBank[3]->FData[2], 14 * 256); // 2.15
        EXPECT_EQ(m->FPatterns[1]->GetNote(1, 1).Note, kNoteFade);
    }
}
