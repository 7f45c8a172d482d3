// Effects, and corner cases that real songs rely on: each a small song and the values one
// channel shows on every tick. The expected values are worked out by hand: at C-4 with linear
// slides the period is 7680 - 64 x 48 = 4608, and one unit of a slide moves it by 4.
#include "tests/support/Song.h"
#include "xm/playback/NumberedEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace mivoxm;
using testing_support::Song;

namespace {

// One table row. RunTable gives each case a fresh two-channel Song at speed 4, runs Setup, starts
// the song, then advances one tick for each entry in Expected and probes channel 0.
struct Case {
    const char* What;
    std::function<void(Song&)> Setup;             // cells and instruments, before the start
    std::function<int(TMivoXMChannel&)> Probe;    // the value shown after each tick
    std::vector<int> Expected;                    // one a tick, from the first
};

int VolumeOf(TMivoXMChannel& c) { return c.FVolume; }
// Gives 0 or 1 so the flag fits the same int table as the other probes.
int ActiveOf(TMivoXMChannel& c) { return c.FActive ? 1 : 0; }
int PeriodOf(TMivoXMChannel& c) { return c.FPeriod; }

// Note C-4 of instrument 1 with the effect on row 0.
std::function<void(Song&)> NoteWith(int Effect, int Parameter, int VolumeColumn = 0)
{
    // Captures by value so the lambda can run after NoteWith returns. The cell goes in pattern 0,
    // row 0, channel 0; a volume column of 0 leaves the volume alone, and 0x30 gives volume 32
    // (see the Axy and delayed-note cases).
    return [=](Song& s) {
        s.Instrument(1);
        s.Set(0, 0, 0, {49, 1, VolumeColumn, Effect, Parameter});
    };
}

// An instrument whose volume envelope falls from 64 to 0 over 10 ticks, holding at its
// first point until key-off, and fading out by 8192 a tick after it.
TMivoXMInstrument& Enveloped(Song& s)
{
    // Returns the instrument so a caller can also set FSustain. The fade-out starts from 65536, so
    // one tick of 8192 leaves 57344, the first value the Kxx case expects.
    TMivoXMInstrument& in = s.Instrument(1);
    TMivoXMEnvelope& e = in.FVolumeEnvelope;
    e.FEnabled = true;
    e.FCount = 2;
    e.FPoints[0] = {0, 64};
    e.FPoints[1] = {10, 0};
    in.FFadeout = 2 * 4096;
    return in;
}

std::vector<Case> EffectCases()
{
    return {
        {"1xx slides the period down from the second tick", NoteWith(fx::PortamentoUp, 2), PeriodOf, {4608, 4600, 4592, 4584}},
        {"2xx slides it up", NoteWith(fx::PortamentoDown, 2), PeriodOf, {4608, 4616, 4624, 4632}},
        {"E1y once, on the first tick", NoteWith(fx::Extended, 0x12), PeriodOf, {4600, 4600, 4600, 4600}},
        {"E2y likewise up", NoteWith(fx::Extended, 0x22), PeriodOf, {4616, 4616, 4616, 4616}},
        {"X1y by y, not 4y", NoteWith(fx::ExtraFine, 0x12), PeriodOf, {4606, 4606, 4606, 4606}},
        {"X2y likewise up", NoteWith(fx::ExtraFine, 0x22), PeriodOf, {4610, 4610, 4610, 4610}},
        {"Axy down by y", NoteWith(fx::VolumeSlide, 0x02), VolumeOf, {64, 62, 60, 58}},
        {"Axy up by x", NoteWith(fx::VolumeSlide, 0x20, 0x30), VolumeOf, {32, 34, 36, 38}},
        {"5xy slides the volume", NoteWith(fx::TonePortamentoVolumeSlide, 0x02), VolumeOf, {64, 62, 60, 58}},
        {"6xy slides the volume", NoteWith(fx::VibratoVolumeSlide, 0x20, 0x30), VolumeOf, {32, 34, 36, 38}},
        {"Gxx sets the global volume in the final volume (4096 x 32/64 x master 128/256)",
         NoteWith(fx::GlobalVolume, 0x20), [](TMivoXMChannel& c) { return c.FFinalVolume; }, {1024, 1024, 1024, 1024}},
        {"Hxy slides the global volume", NoteWith(fx::GlobalVolumeSlide, 0x04),
         [](TMivoXMChannel& c) { return c.FModule->FGlobalVolume; }, {64, 60, 56, 52}},
        {"volume column: pan slide left from the second tick", NoteWith(0, 0, 0xD2),
         [](TMivoXMChannel& c) { return c.FPanning; }, {128, 126, 124, 122}},
        {"volume column: pan slide right", NoteWith(0, 0, 0xE2), [](TMivoXMChannel& c) { return c.FPanning; },
         {128, 130, 132, 134}},
        {"Kxx releases the envelope: the fade-out runs",
         [](Song& s) {
             // With sustain on, the envelope waits at point 0 until Kxx releases it on the first
             // tick: 65536 - 8192 = 57344, then a further 8192 less on each tick.
             Enveloped(s).FVolumeEnvelope.FSustain = true;
             s.Set(0, 0, 0, {49, 1, 0, fx::KeyOff, 0});
         },
         [](TMivoXMChannel& c) { return c.FFadeout; }, {57344, 49152, 40960, 32768}},
        {"Lxx moves the envelope to tick 5 (64 - 64 x 5/10 = 32, then on)",
         [](Song& s) {
             // No sustain flag here, so this case tests plain Lxx on the volume envelope.
             Enveloped(s);
             s.Set(0, 0, 0, {49, 1, 0, fx::EnvelopePosition, 5});
         },
         [](TMivoXMChannel& c) { return c.FVolumeEnvelopeValue; }, {32, 26, 20, 13}},
        {"Lxx moves the panning envelope too when the volume envelope has its sustain flag (0 + 64 x 5/10 = 32, then on)",
         [](Song& s) {
             Enveloped(s).FVolumeEnvelope.FSustain = true;
             // Reads back, through the module's instrument table, the instrument that Enveloped
             // just created. Its panning envelope rises from 0 to 64 over 10 ticks, the mirror of
             // the volume envelope.
             TMivoXMEnvelope& e = s.M().FInstruments[1]->FPanningEnvelope;
             e.FEnabled = true;
             e.FCount = 2;
             e.FPoints[0] = {0, 0};
             e.FPoints[1] = {10, 64};
             s.Set(0, 0, 0, {49, 1, 0, fx::EnvelopePosition, 5});
         },
         [](TMivoXMChannel& c) { return c.FPanningEnvelopeValue; }, {32, 38, 44, 51}},
        {"... and leaves it without that flag",
         [](Song& s) {
             // This instrument has no volume envelope at all, so Lxx does not touch the panning
             // envelope, which runs on from its start: 0, 6, 12, 19.
             TMivoXMEnvelope& e = s.Instrument(1).FPanningEnvelope;
             e.FEnabled = true;
             e.FCount = 2;
             e.FPoints[0] = {0, 0};
             e.FPoints[1] = {10, 64};
             s.Set(0, 0, 0, {49, 1, 0, fx::EnvelopePosition, 5});
         },
         [](TMivoXMChannel& c) { return c.FPanningEnvelopeValue; }, {0, 6, 12, 19}},
        {"E3y glissando: a tone portamento moves a semitone (64) a tick at most",
         [](Song& s) {
             s.Instrument(1);
             // E31 turns glissando on. Row 1's note 53 targets period 4608 - 4 x 64 = 4352, and
             // 0x20 asks for 4 x 32 = 128 units a tick. Glissando caps each step at one semitone
             // (64). At speed 4, row 1 starts on the fifth tick, so the first slide appears on the
             // sixth.
             s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0x31});
             s.Set(0, 1, 0, {53, 0, 0, fx::TonePortamento, 0x20});
         },
         PeriodOf, {4608, 4608, 4608, 4608, 4608, 4544, 4480, 4416}},
        {"without glissando it slides 4 x 0x20 a tick to the target 4352",
         [](Song& s) {
             s.Instrument(1);
             // The same song without E31: 4608 - 128 = 4480, then 4352. The slide stops at the
             // target instead of going past it.
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {53, 0, 0, fx::TonePortamento, 0x20});
         },
         PeriodOf, {4608, 4608, 4608, 4608, 4608, 4480, 4352, 4352}},
    };
}

// The offset that vibrato and arpeggio put on top of FPeriod.
int DeltaOf(TMivoXMChannel& c) { return c.FPeriodDelta; }

// Amiga periods and the MOD rules, for the rows that show a MOD.
void AsMod(Song& s)
{
    // Assigning kModRules replaces every rule, so a case that changes a single rule must do it
    // after calling AsMod.
    s.M().FLinearSlides = false;
    s.M().FRules = kModRules;
}

// Vibrato and arpeggio, at speed 4 unless a row says otherwise. Sine vibrato of depth 4: the
// wave is 0, 181, 256 at positions 0, 8, 16, so (w x 4 / 128) x 4 is 0, 20, 32 units; it
// lowers the pitch first, which is a positive delta with Amiga periods and a negative one
// with linear periods.
std::vector<Case> PitchCases()
{
    // 0x47 means x = 4 and y = 7 semitones. The table shows XM playing +y before +x.
    auto arpeggio = [](int Speed) {
        return [=](Song& s) {
            // FInitialSpeed is a byte.
            s.M().FInitialSpeed = static_cast<std::uint8_t>(Speed);
            s.Instrument(1);
            s.Set(0, 0, 0, {49, 1, 0, fx::Arpeggio, 0x47});
        };
    };
    // The square wave sits at 64 from position 0, so depth 8 gives a constant delta of 8 from the
    // first tick on. Only its sign changes with the period mode.
    auto autoVibrato = [](bool Linear) {
        return [=](Song& s) {
            s.M().FLinearSlides = Linear;
            TMivoXMInstrument& in = s.Instrument(1);
            in.FVibratoType = 1; // square: 64 from position 0
            in.FVibratoDepth = 8;
            s.Set(0, 0, 0, {49, 1, 0, 0, 0});
        };
    };
    // A semitone is 64 linear units: 4 x 64 = 256 and 7 x 64 = 448.
    const int up4 = 256, up7 = 448; // linear arpeggio offsets of +4 and +7 semitones
    return {
        {"4xy: no vibrato on the row's first tick; 402 keeps the speed of 484",
         [](Song& s) {
             s.Instrument(1);
             // 0x84 is speed 8 and depth 4. Tick 0 has no vibrato; ticks 1 to 3 read positions 0,
             // 8 and 16, giving 0, -20 and -32. On row 1, 402 keeps speed 8 and sets depth 2, so
             // the wave continues at a smaller size: 0, -8, 0, 8.
             s.Set(0, 0, 0, {49, 1, 0, fx::Vibrato, 0x84});
             s.Set(0, 1, 0, {0, 0, 0, fx::Vibrato, 0x02});
         },
         DeltaOf, {0, 0, -20, -32, 0, -8, 0, 8}},
        {"the position moves on the later ticks only: 3 x 8 a row at speed 4",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, fx::Vibrato, 0x84});
             // The position holds on tick 0 of each row: 96 repeats where row 1 begins.
             s.Set(0, 1, 0, {0, 0, 0, fx::Vibrato, 0});
         },
         [](TMivoXMChannel& c) { return c.FVibratoPosition; }, {0, 32, 64, 96, 96, 128}},
        {"a MOD's vibrato lowers the pitch first too",
         [](Song& s) {
             // Amiga periods grow as the pitch falls, so the same vibrato gives +20 and +32
             // instead of -20 and -32.
             AsMod(s);
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, fx::Vibrato, 0x84});
         },
         DeltaOf, {0, 0, 20, 32}},
        {"6xy vibrates on the later ticks only",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, fx::Vibrato, 0x84});
             // A 6xy with parameter 0 goes on with the speed and depth of the 84 before it, so
             // tick 5 repeats tick 2's -20.
             s.Set(0, 1, 0, {0, 0, 0, fx::VibratoVolumeSlide, 0});
         },
         DeltaOf, {0, 0, -20, -32, 0, -20, 0, 20}},
        {"auto-vibrato lowers the pitch first with linear periods", autoVibrato(true), DeltaOf, {-8, -8, -8}},
        {"... and with Amiga periods", autoVibrato(false), DeltaOf, {8, 8, 8}},
        {"XM arpeggio at speed 3: note, +y, +x (then an empty row)", arpeggio(3), DeltaOf, {0, up7, up4, 0, 0, 0}},
        {"XM arpeggio at speed 6: (6 - tick) mod 3", arpeggio(6), DeltaOf, {0, up7, up4, 0, up7, up4}},
        {"XM arpeggio at speed 4: (4 - tick) mod 3", arpeggio(4), DeltaOf, {0, 0, up7, up4}},
        // The count down from the speed reads a table of 16: past its end 16 plays the note,
        // any higher count +y.
        {"XM arpeggio at speed 18: 17 +y, 16 the note, then (18 - tick) mod 3", arpeggio(18), DeltaOf,
         {0, up7, 0, 0, up7, up4, 0}},
        {"XM arpeggio at speed 20: 19..17 +y", arpeggio(20), DeltaOf, {0, up7, up7, up7, 0, 0, up7}},
    };
}

// Retriggers, delayed rows, an instrument alone, E5y, the volume column's Fx and the final
// panning; speed 4. Instrument 1 has volume 40 where a row says so, else 64.
std::vector<Case> NoteCases()
{
    // Instrument 1 with 64 samples of value 1000 and a default volume of 40.
    auto quiet = [](Song& s) { s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40); };
    auto envelopePosition = [](TMivoXMChannel& c) { return c.FVolumeEnvelope.FPosition; };
    auto panning = [](TMivoXMChannel& c) { return c.FPanning; };
    auto atTop = [](Song& s) { // a panning envelope at its top, the channel at the centre
        TMivoXMEnvelope& e = s.Instrument(1).FPanningEnvelope;
        e.FEnabled = true;
        // A single point at 64 keeps the panning envelope at its top for as long as the note
        // plays.
        e.FCount = 1;
        e.FPoints[0] = {0, 64};
        s.Set(0, 0, 0, {49, 1, 0, 0, 0});
    };
    return {
        {"E9x keeps the volume column's volume", NoteWith(fx::Extended, 0x92, 0x30), VolumeOf, {32, 32, 32, 32}},
        {"Rxy changes the current volume (+2), not the sample's", NoteWith(fx::MultiRetrigger, 0xA2, 0x30), VolumeOf,
         {32, 32, 34, 34}},
        {"E9x restarts the sample and its envelope, also on a row without a note",
         [](Song& s) {
             Enveloped(s);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // E92 on a row without a note retriggers every 2 ticks. The envelope reaches 5 and 6
             // on row 1's ticks 0 and 1, then restarts on its tick 2 and shows 1 there.
             s.Set(0, 1, 0, {0, 0, 0, fx::Extended, 0x92});
         },
         envelopePosition, {1, 2, 3, 4, 5, 6, 1, 2}},
        {"a delayed note's volume column acts with the note, on tick y",
         [=](Song& s) {
             quiet(s);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // ED2 delays the note to row 1's tick 2, which is overall tick 6. The volume column
             // 0x20 (volume 16) waits for it and replaces the 40.
             s.Set(0, 1, 0, {49, 1, 0x20, fx::Extended, 0xD2});
         },
         VolumeOf, {40, 40, 40, 40, 40, 40, 16, 16}},
        {"... its panning too",
         [=](Song& s) {
             quiet(s);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // The volume column's C0 sets panning 0, again only when the delayed note starts.
             s.Set(0, 1, 0, {49, 1, 0xC0, fx::Extended, 0xD2});
         },
         panning, {128, 128, 128, 128, 128, 128, 0, 0}},
        {"... and not at all when the note never comes",
         [=](Song& s) {
             quiet(s);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // ED5 points past the row's last tick at speed 4, so neither the note nor its volume
             // column ever comes.
             s.Set(0, 1, 0, {49, 1, 0x20, fx::Extended, 0xD5});
         },
         VolumeOf, {40, 40, 40, 40, 40, 40, 40, 40}},
        {"a MOD's instrument alone on a channel that played nothing sets the next note's volume",
         [](Song& s) {
             AsMod(s);
             s.Instrument(1);
             s.Instrument(2, std::vector<std::int32_t>(64, 1000), 20);
             // Instrument 2 alone on row 0, with nothing playing yet: the channel stays silent (0)
             // but keeps volume 20 for the next note.
             s.Set(0, 0, 0, {0, 2, 0, 0, 0});
             // The bare note on row 1 plays at 20/64 of full level. Full level is 4096 x 64/64 x
             // 128/256 = 2048, so the final volume is 640.
             s.Set(0, 1, 0, {49, 0, 0, 0, 0});
         },
         [](TMivoXMChannel& c) { return c.FFinalVolume; }, {0, 0, 0, 0, 640, 640}},
        {"E5y without a note does nothing in XM: the next note takes its sample's finetune",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // E50 on row 1 has no note. In XM it is dropped, so row 2's note (overall tick 8)
             // plays at finetune 0, period 4608.
             s.Set(0, 1, 0, {0, 0, 0, fx::Extended, 0x50});
             s.Set(0, 2, 0, {49, 0, 0, 0, 0});
         },
         PeriodOf, {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608}},
        {"held until an instrument number, E5y without a note leaves the sounding note and retunes the next (-128: +64 linear units)",
         [](Song& s) {
             // With this rule, E50's finetune of -128 is kept until an instrument number appears.
             // Row 2's note has none, so it plays at the period for finetune -128, 4672.
             s.M().FRules.SetFinetuneHold = TSetFinetuneHold::UntilInstrumentNumber;
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {0, 0, 0, fx::Extended, 0x50});
             s.Set(0, 2, 0, {49, 0, 0, 0, 0});
         },
         PeriodOf, {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4672, 4672}},
        {"E5y with a note retunes it at once (a MOD's E58 is -128)",
         [](Song& s) {
             AsMod(s);
             s.Instrument(1);
             // With a note on the same row, E58 retunes it at once. 1813 is the Amiga period of
             // table note 48 at finetune -128.
             s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0x58});
         },
         PeriodOf, {1813, 1813}},
        {"volume column F2 glides as 320: 4 x 32 a tick to the target 4352",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // The volume column's F2 acts as tone portamento 0x20: 128 units a tick from 4608,
             // stopping at 4352.
             s.Set(0, 1, 0, {53, 0, 0xF2, 0, 0});
         },
         PeriodOf, {4608, 4608, 4608, 4608, 4608, 4480, 4352, 4352}},
        {"the final panning stays within 0..255", atTop, [](TMivoXMChannel& c) { return c.FFinalPanning; }, {255, 255}},
        {"... so the left side's volume is 0, not below", atTop, [](TMivoXMChannel& c) { return c.FTargetVolumeLeft; },
         {0, 0}},
    };
}

std::vector<Case> Cases()
{
    return {
        {"a panning envelope value above 64 counts as 64",
         [](Song& s) {
             TMivoXMEnvelope& e = s.Instrument(1).FPanningEnvelope;
             e.FEnabled = true;
             e.FCount = 1;
             e.FPoints[0] = {0, 200};
             // The envelope point is 200, well above the 0..64 range. SetPanning 64 sets the
             // channel's own panning before the envelope is applied.
             s.Set(0, 0, 0, {49, 1, 0, fx::SetPanning, 64});
         },
         [](TMivoXMChannel& c) { return c.FFinalPanning; }, {128, 128, 128}},
        {"a portamento note keeps the note number of its sample (relative note + note - 1)",
         [](Song& s) {
             // Relative note 2 shifts the note number: 49 + 2 - 1 = 50. The portamento row's 56
             // becomes 57 as soon as row 1 starts, although its period only slides.
             s.Instrument(1).FSamples[0]->FRelativeNote = 2;
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {56, 0, 0, fx::TonePortamento, 4});
         },
         [](TMivoXMChannel& c) { return c.FNoteNumber; }, {50, 50, 50, 50, 57, 57}},
        {"a note delay the row's speed does not reach never starts the note, also in a delayed row",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0xD4});
             // EE1 on channel 1 plays row 0 again, which makes the row 8 ticks long. The repeats
             // still never reach tick 4 of the row, so ED4 never fires; EC5 in the next case never
             // fires for the same reason.
             s.Set(0, 0, 1, {0, 0, 0, fx::Extended, 0xE1});
         },
         ActiveOf, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a note cut the row's speed does not reach never cuts, also in a delayed row",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0xC5});
             s.Set(0, 0, 1, {0, 0, 0, fx::Extended, 0xE1});
         },
         VolumeOf, {64, 64, 64, 64, 64, 64, 64, 64}},
        {"a key-off note ends a note without a volume envelope",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             // Cell note 97 is a key-off. With no volume envelope, the volume drops to 0 on row
             // 1's first tick, overall tick 4.
             s.Set(0, 1, 0, {97, 0, 0, 0, 0});
         },
         VolumeOf, {64, 64, 64, 64, 0, 0}},
        {"effect K ends a note without a volume envelope",
         [](Song& s) {
             s.Instrument(1);
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {0, 0, 0, fx::KeyOff, 0});
         },
         VolumeOf, {64, 64, 64, 64, 0, 0}},
        {"a key-off under a volume envelope leaves the volume to the fade-out",
         [](Song& s) {
             TMivoXMEnvelope& e = s.Instrument(1).FVolumeEnvelope;
             e.FEnabled = true;
             e.FCount = 1;
             // A single point at 64. After the key-off only the fade-out lowers the sound, so
             // FVolume stays 64.
             e.FPoints[0] = {0, 64};
             s.Set(0, 0, 0, {49, 1, 0, 0, 0});
             s.Set(0, 1, 0, {97, 0, 0, 0, 0});
         },
         VolumeOf, {64, 64, 64, 64, 64, 64}},
        {"a delayed note with an instrument takes the volume column's volume over the sample's",
         [](Song& s) {
             s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
             // Nothing plays until tick 2, so the volume reads 0 until then. After that the volume
             // column's 32 replaces the sample's 40.
             s.Set(0, 0, 0, {49, 1, 0x30, fx::Extended, 0xD2}); // volume 32
         },
         VolumeOf, {0, 0, 32, 32}},
    };
}

// The speed is set before Setup, so a case may change it (the arpeggio cases do). Start comes
// after Setup so that it sees the finished song. Comparing whole vectors reports every tick of a
// failing case, and What names the case.
void RunTable(const std::vector<Case>& Cases)
{
    for (const Case& c : Cases) {
        Song s(2);
        s.M().FInitialSpeed = 4;
        c.Setup(s);
        s.Start();
        std::vector<int> seen;
        for (std::size_t t = 0; t < c.Expected.size(); ++t) {
            s.Ticks(1);
            seen.push_back(c.Probe(s.Ch(0)));
        }
        EXPECT_EQ(seen, c.Expected) << c.What;
    }
}

} // namespace

TEST(Effects, PerTickValues)
{
    RunTable(EffectCases());
}

TEST(Effects, RetriggersDelaysAndNotesPerTick)
{
    RunTable(NoteCases());
}

TEST(Effects, VibratoAndArpeggioPerTick)
{
    RunTable(PitchCases());
}

TEST(Effects, ModArpeggioStepsByTickModThree)
{
    // One channel with Amiga periods.
    Song s(1, false);
    AsMod(s);
    s.M().FInitialSpeed = 6;
    s.Instrument(1);
    // Unlike the XM table above, a MOD arpeggio uses tick mod 3: note, +x, +y.
    s.Set(0, 0, 0, {49, 1, 0, fx::Arpeggio, 0x47});
    s.Start();
    // Cell note 49 is table note 48. With Amiga periods, x and y come out negative because higher
    // notes have shorter periods.
    const int base = s.M().NoteToPeriod(48, 0);
    const int x = s.M().NoteToPeriod(52, 0) - base, y = s.M().NoteToPeriod(55, 0) - base;
    std::vector<int> seen;
    for (int t = 0; t < 6; ++t) {
        s.Ticks(1);
        seen.push_back(s.Ch(0).FPeriodDelta);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, x, y, 0, x, y}));
}

TEST(CornerCases, PerTickValues)
{
    RunTable(Cases());
}

TEST(CornerCases, FinetuneEffectByRule)
{
    struct Row {
        TFinetuneNibble Reading;
        // OffsetEight reads the nibble as (n - 8) x 16: 8 gives 0, 0 gives -128, F gives 112.
        // SampleHeader reads it as a signed 4-bit value x 16: 8 gives -128, F gives -16.
        int Nibble, Finetune;
    } rows[] = {
        {TFinetuneNibble::OffsetEight, 0x8, 0},     {TFinetuneNibble::OffsetEight, 0x0, -128},
        {TFinetuneNibble::OffsetEight, 0xF, 112},   {TFinetuneNibble::SampleHeader, 0x8, -128},
        {TFinetuneNibble::SampleHeader, 0x0, 0},    {TFinetuneNibble::SampleHeader, 0xF, -16},
    };
    for (const Row& r : rows) {
        Song s(1);
        s.M().FRules.FinetuneNibble = r.Reading;
        s.Instrument(1);
        // 0x50 | n builds E5n.
        s.Set(0, 0, 0, {49, 1, 0, fx::Extended, 0x50 | r.Nibble});
        s.Start();
        s.Ticks(1);
        // The enum is cast to int so it can be streamed into the failure message.
        EXPECT_EQ(s.Ch(0).FFinetune, r.Finetune) << static_cast<int>(r.Reading) << " E5" << r.Nibble;
    }
}

TEST(CornerCases, InstrumentAloneByRule)
{
    struct Row {
        TInstrumentAlone Rule;
        int Volume;
    } rows[] = {{TInstrumentAlone::NamedSampleVolume, 20}, {TInstrumentAlone::PlayingSampleDefaults, 40}};
    for (const Row& r : rows) {
        Song s(1);
        s.M().FRules.InstrumentAlone = r.Rule;
        // At speed 1 each tick is a row, so Ticks(2) plays row 0's note and then row 1's lone
        // instrument 2.
        s.M().FInitialSpeed = 1;
        s.Instrument(1, std::vector<std::int32_t>(64, 1000), 40);
        s.Instrument(2, std::vector<std::int32_t>(64, 500), 20);
        s.Set(0, 0, 0, {49, 1, 0, 0, 0});
        s.Set(0, 1, 0, {0, 2, 0, 0, 0});
        s.Start();
        s.Ticks(2);
        // NamedSampleVolume takes instrument 2's volume of 20. PlayingSampleDefaults takes the
        // volume of the sample that is playing, 40.
        EXPECT_EQ(s.Ch(0).FVolume, r.Volume) << static_cast<int>(r.Rule);
        EXPECT_EQ(s.Ch(0).FSample, &s.SampleOf(1)); // the playing sample goes on
    }
}
