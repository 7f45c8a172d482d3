// New-note actions: what becomes of an IT note when a new one starts on its channel (it is
// cut, or goes on as a background voice that continues, is released or fades), duplicate
// checks, S7x, and the fixed pool of background voices.
#include "tests/support/LoadModule.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace mivoxm;
using testing_support::ItBuilder;
using testing_support::ItEnvelope;
using testing_support::ItInstrument;
using testing_support::ItSample;

namespace {

constexpr int kMiddleC = 60;
enum { kCut = 0, kContinue = 1, kOff = 2, kFade = 3 };
constexpr int kLetterS = 'S' - 'A' + 1;

// Two instruments on one looped constant sample (and a second sample for instrument 2),
// mixing volume 128, speed 4, FadeOut 128: a note at volume 32 plays at 1024.
ItBuilder TwoNotes(int Nna, int Rows = 16)
{
    ItBuilder b;
    b.MixingVolume = 128;
    b.Speed = 4;
    b.AddPattern(Rows);
    b.Samples = {ItSample::Constant(), ItSample::Constant()};
    ItInstrument in;
    in.Nna = Nna;
    in.Fadeout = 128;
    b.Instruments = {in, in};
    b.Instruments[1].Keyboard = ItInstrument::Keys(2);
    return b;
}

std::unique_ptr<TMivoXMModule> StartSong(const ItBuilder& b)
{
    auto m = testing_support::StartModule(b.Build());
    EXPECT_EQ(m->FFormat, TMivoXMFormat::It);
    return m;
}

// The final volumes of the background voices of channel Host that sound, in pool order.
std::vector<int> Background(const TMivoXMModule& m, int Host = 0)
{
    std::vector<int> v;
    for (std::int32_t k = 0; k < m.FVoicesInUse; ++k) {
        const TMivoXMVoice& voice = m.FVoices[static_cast<std::size_t>(k)];
        if (voice.FActive && voice.FHost == Host)
            v.push_back(voice.FFinalVolume);
    }
    return v;
}

std::vector<std::vector<int>> BackgroundOverTicks(TMivoXMModule& m, int Ticks)
{
    std::vector<std::vector<int>> v;
    for (int t = 0; t < Ticks; ++t) {
        m.Tick();
        v.push_back(Background(m));
    }
    return v;
}

} // namespace

TEST(NewNoteActions, TheOldNoteIsCutContinuesIsReleasedOrFades)
{
    using Ticks = std::vector<std::vector<int>>;
    const Ticks none{{}, {}, {}, {}};
    const Ticks fading{{896}, {768}, {640}, {512}};
    struct Case {
        const char* What;
        int Nna;
        bool Sustained; // a volume envelope with a sustain point at 64, then down to 0 in 4 ticks
        Ticks AfterNewNote; // the background voices on the four ticks of row 1
    };
    static const Case cases[] = {
        {"cut: one voice", kCut, false, none},
        {"continue: the old note goes on", kContinue, false, {{1024}, {1024}, {1024}, {1024}}},
        {"note off without an envelope: it fades", kOff, false, fading},
        {"note fade: it fades", kFade, false, fading},
        {"note off with a sustained envelope: it leaves the sustain after one more tick at it", kOff, true,
         {{1024}, {768}, {512}, {256}}},
        {"note fade with a sustained envelope: it holds the sustain and fades", kFade, true, fading},
    };
    for (const Case& c : cases) {
        ItBuilder b = TwoNotes(c.Nna);
        if (c.Sustained)
            b.Instruments[0].Volume = ItEnvelope{5, {{0, 64}, {2, 64}, {6, 0}}, 0, 0, 1, 1};
        b.Put(0, 0, 0, {kMiddleC, 1, 32, 0, 0});
        b.Put(0, 1, 0, {kMiddleC, 1, 32, 0, 0});
        auto m = StartSong(b);
        EXPECT_EQ(BackgroundOverTicks(*m, 4), none) << c.What;
        EXPECT_EQ(BackgroundOverTicks(*m, 4), c.AfterNewNote) << c.What;
        EXPECT_EQ(m->FChannels[0]->FFinalVolume, 1024) << c.What << ": the new note";
    }
}

TEST(NewNoteActions, ABackgroundVoiceEndsWhenItsFadeEnds)
{
    ItBuilder b = TwoNotes(kFade);
    b.Put(0, 0, 0, {kMiddleC, 1, 32, 0, 0});
    b.Put(0, 1, 0, {kMiddleC, 1, 32, 0, 0});
    auto m = StartSong(b);
    for (int t = 0; t < 4 + 8; ++t)
        m->Tick();
    EXPECT_EQ(Background(*m), std::vector<int>{0});
    for (std::int32_t k = 0; k < m->FVoicesInUse; ++k) {
        if (m->FVoices[static_cast<std::size_t>(k)].FActive) {
            EXPECT_EQ(m->FVoices[static_cast<std::size_t>(k)].FFadeout, 0) << "the fade is over";
        }
    }
}

TEST(NewNoteActions, TheDuplicateCheckActsOnTheSameNoteSampleOrInstrument)
{
    enum { kDctNote = 1, kDctSample = 2, kDctInstrument = 3 };
    enum { kDcaCut = 0, kDcaOff = 1, kDcaFade = 2 };
    struct Case {
        const char* What;
        int Dct, Dca;
        int SecondNote, SecondInstrument;
        std::vector<int> Background; // on the first tick of row 1
    };
    static const Case cases[] = {
        {"note check, same note: cut", kDctNote, kDcaCut, kMiddleC, 1, {}},
        {"note check, another note: both sound", kDctNote, kDcaCut, kMiddleC + 1, 1, {1024}},
        {"note check, same note: note off fades it", kDctNote, kDcaOff, kMiddleC, 1, {896}},
        {"note check, same note: fade", kDctNote, kDcaFade, kMiddleC, 1, {896}},
        {"sample check, another note of the same sample: cut", kDctSample, kDcaCut, kMiddleC + 3, 1, {}},
        {"sample check, another sample: both sound", kDctSample, kDcaCut, kMiddleC, 2, {1024}},
        {"instrument check, any note of it: cut", kDctInstrument, kDcaCut, kMiddleC + 5, 1, {}},
        {"instrument check, another instrument: both sound", kDctInstrument, kDcaCut, kMiddleC, 2, {1024}},
    };
    for (const Case& c : cases) {
        ItBuilder b = TwoNotes(kContinue);
        for (ItInstrument& in : b.Instruments)
            in.Dct = c.Dct, in.Dca = c.Dca;
        b.Put(0, 0, 0, {kMiddleC, 1, 32, 0, 0});
        b.Put(0, 1, 0, {c.SecondNote, c.SecondInstrument, 32, 0, 0});
        auto m = StartSong(b);
        for (int t = 0; t < 5; ++t)
            m->Tick();
        EXPECT_EQ(Background(*m), c.Background) << c.What;
    }
}

TEST(NewNoteActions, S7xActsOnTheChannelsBackgroundVoicesAndOverridesTheNextAction)
{
    struct Case {
        const char* What;
        int Nna;
        int Command; // x of S7x, on row 2 (between the notes of rows 1 and 3)
        std::vector<int> Background; // on the last tick of row 2, and on the first of row 3
        std::vector<int> Later;
    };
    static const Case cases[] = {
        {"S70 cuts the past notes", kContinue, 0, {}, {1024}},
        {"S71 releases them", kContinue, 1, {512}, {384, 1024}},
        {"S72 fades them", kContinue, 2, {512}, {384, 1024}},
        {"S73 makes the note's action cut", kContinue, 3, {1024}, {1024}},
        {"S74 makes it continue under an instrument that cuts", kCut, 4, {}, {1024}},
        {"S76 makes it fade", kCut, 6, {}, {896}},
    };
    for (const Case& c : cases) {
        ItBuilder b = TwoNotes(c.Nna);
        b.Put(0, 0, 0, {kMiddleC, 1, 32, 0, 0});
        b.Put(0, 1, 0, {kMiddleC, 1, 32, 0, 0});
        b.Put(0, 2, 0, {-1, 0, -1, kLetterS, 0x70 + c.Command});
        b.Put(0, 3, 0, {kMiddleC, 1, 32, 0, 0});
        auto m = StartSong(b);
        for (int t = 0; t < 3 * 4; ++t)
            m->Tick();
        EXPECT_EQ(Background(*m), c.Background) << c.What;
        m->Tick(); // row 3: a new note
        EXPECT_EQ(Background(*m), c.Later) << c.What;
    }
}

TEST(NewNoteActions, S77PausesTheVolumeEnvelopeAndS78ResumesIt)
{
    ItBuilder b = TwoNotes(kCut);
    b.Instruments[0].Volume = ItEnvelope{1, {{0, 64}, {16, 0}}};
    b.Put(0, 0, 0, {kMiddleC, 1, 64, 0, 0});
    b.Put(0, 1, 0, {-1, 0, -1, kLetterS, 0x77}); // tick 4
    b.Put(0, 2, 0, {-1, 0, -1, kLetterS, 0x78}); // tick 8
    auto m = StartSong(b);
    const TMivoXMChannel& c = *m->FChannels[0];
    for (int t = 0; t < 4; ++t)
        m->Tick();
    EXPECT_EQ(c.FVolumeEnvelopeValue, 52);
    for (int t = 4; t < 8; ++t) {
        m->Tick();
        EXPECT_EQ(c.FVolumeEnvelopeValue, 52) << "paused, tick " << t;
    }
    m->Tick();
    EXPECT_EQ(c.FVolumeEnvelopeValue, 48) << "resumed where it was";
}

TEST(NewNoteActions, AFullPoolGivesUpItsQuietestVoice)
{
    // Speed 1, a new note every row with NNA continue: each old note goes to the pool. The
    // first note is the quietest; once the pool is full it is the one that gives way. A
    // volume on channel 64 makes the song 64 channels wide, leaving 192 voices to the pool.
    ItBuilder b = TwoNotes(kContinue, 200);
    b.Speed = 1;
    b.Put(0, 0, 63, {-1, 0, 0, 0, 0});
    b.Put(0, 0, 0, {kMiddleC, 1, 8, 0, 0});
    for (int row = 1; row < 200; ++row)
        b.Put(0, row, 0, {kMiddleC, 1, 32 + row % 8, 0, 0});
    auto m = StartSong(b);
    const std::int32_t pool = m->VoicePoolSize();
    ASSERT_EQ(pool, 256 - 64);
    for (int t = 0; t <= pool; ++t)
        m->Tick();
    std::vector<int> voices = Background(*m);
    ASSERT_EQ(static_cast<std::int32_t>(voices.size()), pool);
    EXPECT_EQ(*std::min_element(voices.begin(), voices.end()), 8 * 32) << "the quietest is there while the pool has room";
    m->Tick();
    voices = Background(*m);
    ASSERT_EQ(static_cast<std::int32_t>(voices.size()), pool);
    EXPECT_EQ(*std::min_element(voices.begin(), voices.end()), 32 * 32) << "the quietest gave way";
}

TEST(NewNoteActions, MutingAChannelMutesItsBackgroundVoices)
{
    ItBuilder b = TwoNotes(kContinue);
    b.Put(0, 0, 0, {kMiddleC, 1, 32, 0, 0});
    b.Put(0, 1, 0, {kMiddleC, 1, 32, 0, 0});
    auto m = StartSong(b);
    for (int t = 0; t < 5; ++t)
        m->Tick();
    EXPECT_EQ(Background(*m), std::vector<int>{1024});
    m->FChannels[0]->FHostVolume = 0; // the program mutes channel 1
    m->Tick();
    EXPECT_EQ(Background(*m), std::vector<int>{0});
}
