/*
 * Prints the engine's per-format rule tables as one Markdown document. Rows lists each field of
 * TMivoXMRules once, in print order, with an optional group heading, a meaning, and a function
 * that formats that field of any table through the Name overload for its type. FormatRulesMarkdown
 * runs every row against the four format tables. It then runs every row against tables built with
 * a single header flag or writer, printing only the rules whose text differs from the format's
 * plain table. CountRules and kRuleCount tie the number of rows to the number of fields.
 */
#include "tools/rules/RulesTable.h"

#include "xm/module/MivoXMRules.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace mivoxm::tool {
namespace {

// A two-valued enum prints through a ternary: any value other than the first named one prints as
// the second name.
std::string Name(TCellEffects v) { return v == TCellEffects::Numbers ? "Numbers" : "Letters"; }
// Enums with three or more values use a switch over every enumerator; a value outside them, such
// as one cast from an unchecked integer, falls through to "?".
std::string Name(TPitchModel v)
{
    switch (v) {
    case TPitchModel::RelativeNote: return "RelativeNote";
    case TPitchModel::PeriodTable: return "PeriodTable";
    case TPitchModel::MiddleCRate: return "MiddleCRate";
    }
    // With no default in the switch, the compiler can warn when an enumerator is added without a
    // case; only an unnamed value reaches this return.
    return "?";
}
std::string Name(TPanLaw v) { return v == TPanLaw::Linear ? "Linear" : "SquareRoot"; }
std::string Name(TFinetuneNibble v) { return v == TFinetuneNibble::SampleHeader ? "SampleHeader" : "OffsetEight"; }
std::string Name(TArpeggioOrder v) { return v == TArpeggioOrder::TickModThree ? "TickModThree" : "SpeedMinusTickTable"; }
std::string Name(TSetFinetuneHold v)
{
    return v == TSetFinetuneHold::UntilInstrumentNumber ? "UntilInstrumentNumber" : "NoteBesideIt";
}
std::string Name(TInstrumentAlone v)
{
    switch (v) {
    case TInstrumentAlone::PlayingSampleDefaults: return "PlayingSampleDefaults";
    case TInstrumentAlone::NamedSampleVolume: return "NamedSampleVolume";
    case TInstrumentAlone::NewSampleAtOldNote: return "NewSampleAtOldNote";
    }
    return "?";
}
std::string Name(TInstrumentRevives v)
{
    switch (v) {
    case TInstrumentRevives::Nothing: return "Nothing";
    case TInstrumentRevives::StoppedNote: return "StoppedNote";
    }
    return "?";
}
std::string Name(TEnvelopeRestart v)
{
    switch (v) {
    case TEnvelopeRestart::Never: return "Never";
    case TEnvelopeRestart::WithoutPortamento: return "WithoutPortamento";
    case TEnvelopeRestart::WithPortamento: return "WithPortamento";
    case TEnvelopeRestart::Always: return "Always";
    }
    return "?";
}
std::string Name(TInvalidInstrument v)
{
    switch (v) {
    case TInvalidInstrument::PlaysSound: return "PlaysSound";
    case TInvalidInstrument::Cuts: return "Cuts";
    case TInvalidInstrument::CutsAlsoAlone: return "CutsAlsoAlone";
    case TInvalidInstrument::Ignored: return "Ignored";
    }
    return "?";
}
std::string Name(TEffectMemory v) { return v == TEffectMemory::PerEffect ? "PerEffect" : "Shared"; }
std::string Name(TVolumeSlideReading v)
{
    switch (v) {
    case TVolumeSlideReading::UpMinusDown: return "UpMinusDown";
    case TVolumeSlideReading::LowNibbleWins: return "LowNibbleWins";
    case TVolumeSlideReading::OneNibbleOnly: return "OneNibbleOnly";
    }
    return "?";
}
std::string Name(TLfoWaves v)
{
    switch (v) {
    case TLfoWaves::Steps64Peak255: return "Steps64Peak255";
    case TLfoWaves::Peak127: return "Peak127";
    case TLfoWaves::Peak64: return "Peak64";
    }
    return "?";
}
std::string Name(TLfoTiming v)
{
    switch (v) {
    case TLfoTiming::CurrentOnFirstTick: return "CurrentOnFirstTick";
    case TLfoTiming::MoveThenPlay: return "MoveThenPlay";
    case TLfoTiming::PlayThenMove: return "PlayThenMove";
    case TLfoTiming::NotOnFirstTick: return "NotOnFirstTick";
    }
    return "?";
}
std::string Name(TTremorLengths v)
{
    switch (v) {
    case TTremorLengths::AsWritten: return "AsWritten";
    case TTremorLengths::ZeroAsOne: return "ZeroAsOne";
    case TTremorLengths::AddOne: return "AddOne";
    }
    return "?";
}
std::string Name(TRetriggerCount v) { return v == TRetriggerCount::LoadWaits ? "LoadWaits" : "LoadCounts"; }
std::string Name(TRetriggerRestart v) { return v == TRetriggerRestart::VoiceAndEnvelopes ? "VoiceAndEnvelopes" : "SampleOnly"; }
std::string Name(TFirstTickRetrigger v) { return v == TFirstTickRetrigger::Never ? "Never" : "ZeroOnly"; }
std::string Name(TOffsetPastEnd v)
{
    switch (v) {
    case TOffsetPastEnd::WrapIntoLoopElseStop: return "WrapIntoLoopElseStop";
    case TOffsetPastEnd::Ignored: return "Ignored";
    case TOffsetPastEnd::PlaysEnd: return "PlaysEnd";
    case TOffsetPastEnd::StopsNote: return "StopsNote";
    }
    return "?";
}
std::string Name(TTickZero v)
{
    switch (v) {
    case TTickZero::CutNeverDelayNone: return "CutNeverDelayNone";
    case TTickZero::CutNeverDelayDrops: return "CutNeverDelayDrops";
    case TTickZero::AsOne: return "AsOne";
    }
    return "?";
}
std::string Name(TFilterModel v) { return v == TFilterModel::SetOnceCoarse ? "SetOnceCoarse" : "PerNoteFine"; }
std::string Name(TMacroReading v)
{
    switch (v) {
    case TMacroReading::None: return "None";
    case TMacroReading::FirstMessage: return "FirstMessage";
    case TMacroReading::EveryMessage: return "EveryMessage";
    }
    return "?";
}
std::string Name(TEnvelopeStyle v)
{
    switch (v) {
    case TEnvelopeStyle::None: return "None";
    case TEnvelopeStyle::SustainPoint: return "SustainPoint";
    case TEnvelopeStyle::SustainLoops: return "SustainLoops";
    }
    return "?";
}
std::string Name(TNoteCut v)
{
    switch (v) {
    case TNoteCut::VolumeZero: return "VolumeZero";
    case TNoteCut::StopsVoice: return "StopsVoice";
    case TNoteCut::StopsVoiceKeepsVolume: return "StopsVoiceKeepsVolume";
    }
    return "?";
}
std::string Name(TKeyOff v) { return v == TKeyOff::SilencesUnenveloped ? "SilencesUnenveloped" : "FadesUnenvelopedOrLooped"; }
std::string Name(TVolumeChain v) { return v == TVolumeChain::Basic ? "Basic" : "Layered"; }
// bool fields print as yes/no, the words the document's header announces for them.
std::string Name(bool v) { return v ? "yes" : "no"; }
// Numeric fields print in decimal, except plus and minus 2^30, which print symbolically: 1 << 30
// is 1073741824 and prints as "2^30", while 1073741823 prints in full.
std::string Name(std::int32_t v)
{
    if (v == -(1 << 30))
        return "-2^30";
    if (v == (1 << 30))
        return "2^30";
    return std::to_string(v);
}

// One printed rule. Rule is the field's name, Meaning the text of the second column. Value formats
// that field of whichever table it is given, so one row serves the four format tables and every
// flag variant alike.
struct TRow {
    const char* Group; // non-empty: a heading row before this one
    const char* Rule;
    const char* Meaning;
    std::function<std::string(const TMivoXMRules&)> Value;
};

// #FIELD turns the member name into the Rule text, so the printed name always matches the field.
// The lambda calls Name on the field, so overload resolution picks the printer by the field's
// type, and a field whose type has no Name overload does not compile.
#define RULE(GROUP, FIELD, MEANING) TRow{GROUP, #FIELD, MEANING, [](const TMivoXMRules& r) { return Name(r.FIELD); }}

// The order here is the printed order. A heading goes before the first rule of each group, and the
// rest of a group passes an empty string. Leaving a field out still compiles and is caught only by
// the row-count check when the document is printed.
std::vector<TRow> Rows()
{
    return {
        RULE("Notes and pitch", Pitch, "how a note becomes a pitch"),
        RULE("", EqualTemperament, "period-table notes in equal temperament"),
        RULE("", AmigaClock, "Amiga periods: Hz = clock / period"),
        RULE("", SlideLowestPeriod, "numbered slides stop here (0: no limit)"),
        RULE("", SlideHighestPeriod, "numbered slides stop here (0: no limit)"),
        RULE("", PeriodLowest, "the stored period's floor"),
        RULE("", PeriodHighest, "the stored period's ceiling"),
        RULE("", AudiblePeriodLowest, "no higher pitch sounds"),
        RULE("", FinetuneNibble, "how a set-finetune nibble reads"),
        RULE("", SetFinetuneCommand, "E5y / S2x set the following notes' finetune"),
        RULE("", VibratoStartsDown, "vibrato and auto-vibrato lower the pitch first"),
        RULE("The song", OrderMarkers, "orders 254 skip, 255 end the song"),
        RULE("", GlobalVolumeMax, "the global volume's top"),
        RULE("", BreakRowDecimal, "a break's 10 is row 10 (else 16)"),
        RULE("", TempoSlides, "T0x / T1x slide the tempo"),
        RULE("", SpeedCommandsOnly, "every Fxx sets the speed (vertical-blank timing)"),
        RULE("", RowRepetitionsReplayFirstTick, "a pattern delay replays the row's first tick"),
        RULE("", LoopStartHeldWhileLooping, "a loop start inside a running loop is ignored"),
        RULE("", FinishedLoopMovesStart, "a finished loop's start moves past its end"),
        RULE("", PatternChangeResetsLoopStart, "a new pattern moves the loop start to row 0"),
        RULE("", LoopStartBeginsNextPattern, "the next pattern starts at the last loop start's row"),
        RULE("", JumpDropsBreakRow, "a jump right of a break goes to row 0"),
        RULE("", LoopExcludesJumps, "a loop and a jump on one row never mix"),
        RULE("", WrapKeepsBreakRow, "a break past the last order keeps its row"),
        RULE("", RowDelayZeroCounts, "SE0 counts as the row's first delay"),
        RULE("Cells", Effects, "how the effect column reads (which dispatcher)"),
        RULE("", ExtraLetterEffects, "M N P W Y, S5x S6x S7x S9x SAx play"),
        RULE("", Memory, "what a parameter 00 takes"),
        RULE("", InstrumentAlone, "what an instrument number alone sets"),
        RULE("", InstrumentRevives, "an instrument number alone brings a stopped note back"),
        RULE("", InstrumentRestartsEnvelopes, "an instrument number restarts the envelopes of the note"),
        RULE("", KeyboardGapIgnoresCell, "a note its keyboard maps to no sample is not played"),
        RULE("", SkippedInstrumentWaits, "an instrument whose note did not play waits for the next note"),
        RULE("", InvalidInstrument, "an instrument number that names no instrument"),
        RULE("", BareNoteReusesOffset, "a note without instrument starts at the last offset"),
        RULE("", OffsetPastEnd, "a sample offset at or past the end"),
        RULE("", TickZero, "a note cut or delay for tick 0"),
        RULE("", NoteCut, "what a note cut does"),
        RULE("", DelayedRowReplaysNote, "a delayed row replays the last note; delays restart envelopes"),
        RULE("", NotesOutsideRangeIgnored, "a note pitched outside C-0..B-9 is not played"),
        RULE("", SetFinetuneHold, "how long E5y's finetune holds"),
        RULE("", PanningEnvelopePositionNeedsVolumeSustain, "L moves the panning envelope only with volume sustain"),
        RULE("Effects", Arpeggio, "which arpeggio step a tick plays"),
        RULE("", ArpeggioLeavesPitch, "arpeggio steps from the note, the last one stays"),
        RULE("", VolumeSlides, "how a volume slide's xy reads"),
        RULE("", VolumeSlidesOnFirstTick, "normal volume slides act on the first tick too"),
        RULE("", CombinedSlidesSkipFirstTick, "K and L slide no volume on the first tick"),
        RULE("", TonePortamentoSharesSlideMemory, "tone portamento uses the pitch slides' memory"),
        RULE("", PortamentoSwitchesSample, "a portamento note of another sample plays it"),
        RULE("", PortamentoTargetClears, "a reached portamento target is forgotten"),
        RULE("", PortamentoTakesOffset, "a sample offset beside a portamento note moves the sample"),
        RULE("", Waves, "the vibrato, tremolo and panbrello waves"),
        RULE("", VibratoTiming, "when a vibrato moves its wave"),
        RULE("", TremoloTiming, "when a tremolo moves its wave"),
        RULE("", VibratoShift, "vibrato offset = (wave x depth >> shift) x scale"),
        RULE("", VibratoScale, "(see VibratoShift)"),
        RULE("", VibratoCoarseSteps, "linear offsets of 16 or more in steps of 4"),
        RULE("", VibratoMemoryKeepsScale, "the depth memory keeps the setting command's scale"),
        RULE("", TremoloShift, "tremolo change = wave x depth >> shift"),
        RULE("", TremorLengths, "how long a tremor's phases last"),
        RULE("", RetriggerCount, "whether a multi retrigger's loading tick counts"),
        RULE("", RetriggerFirstTickNeedsEmptyVolumeColumn, "a row's first tick counts only without a volume column"),
        RULE("", RetriggerReappliesVolumeColumn, "the volume column's set volume acts again at a retrigger"),
        RULE("", RetriggerRestarts, "what a retrigger starts again"),
        RULE("", RetriggerFromSampleStart, "a retrigger starts at the sample's start, not the offset"),
        RULE("", RetriggerRevivesEndedNote, "a note that ended by itself is retriggered"),
        RULE("", ExtendedRetriggerFirstTick, "E9y on a first tick without a note"),
        RULE("", TremorPhasesKeepLength, "a tremor phase keeps the length it began with"),
        RULE("", PanningCommandTop, "the set-panning value that is hard right"),
        RULE("", Filter, "the resonant filter's model"),
        RULE("", Macros, "whether and how much of a macro runs"),
        RULE("Voices", Envelopes, "which instrument envelopes run, and how"),
        RULE("", NoteRestartsKey, "every note presses the key again"),
        RULE("", KeyOff, "what a key-off does beyond the sustain"),
        RULE("", VolumeChain, "the parts of a voice's volume"),
        RULE("", NoteStartVariations, "instrument panning, pitch-pan, random variations"),
        RULE("", NewNoteActions, "new-note actions and background voices"),
        RULE("", SampleAutoVibrato, "the auto-vibrato is the sample's"),
        RULE("", PanLaw, "how panning shares the volume between the sides"),
        RULE("", PingPongEndPlayedOnce, "a ping-pong pass is 2L - 1 frames (else 2L)"),
    };
}

#undef RULE

// Every field of the rules has its row: the binding below names as many values as the struct
// has fields, so a new rule fails to compile here until it is counted (and given a row).
constexpr std::size_t kRuleCount = 80;
// Never called, so it costs nothing at run time; the two [[maybe_unused]] markings silence
// warnings about the unused function and its eighty unused names. The binding also needs every
// field to be public, and its list of names must change together with kRuleCount.
[[maybe_unused]] void CountRules(const TMivoXMRules& r)
{
    [[maybe_unused]] const auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, c0, c1, c2, c3, c4, c5, c6,
                 c7, c8, c9, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, f0, f1,
                 f2, f3, f4, f5, f6, f7, f8, f9, g0, g1, g2, g3, g4, g5, g6, g7, g8, g9,
                 h0, h1, h2, h3, h4, h5, h6, h7, h8, h9] = r;
}

// One header-flag case. Name is the text of the flag column, Rules the table the format's rules
// function builds for that flag, and Base the plain format table it is compared with.
struct TVariant {
    const char* Name;
    TMivoXMRules Rules;
    TMivoXMRules Base;
};

} // namespace

// Returns the whole document as one string, and nothing is written until the caller prints it.
// Apart from the rule values the text is fixed, so the same tables always print the same bytes.
std::string FormatRulesMarkdown()
{
    // Built once and walked twice: for the main table and again for each variant.
    const std::vector<TRow> rows = Rows();
    std::ostringstream out;
    // The opening HTML comment is part of the printed text, so it appears in the generated file
    // itself.
    out << "<!-- Printed by tools/rules (build target rules_table_tool, `rules-table > docs/format-rules.md`) from\n"
           "     xm/module/MivoXMRules.h; tool_tests fails when this file differs from what it prints. -->\n"
        << "# How each format plays: the rules\n\n"
        << "Playback never asks which format it plays; it reads these rules by name. Each format's table in\n"
           "`xm/module/MivoXMRules.h` names every rule; what each value means is written beside its type there.\n"
           "Values are the enumerators' names, `yes`/`no`, or numbers.\n\n";
    // A mismatch is written into the document rather than stopping the build, so a row left out or
    // added twice shows as a visible line; with 80 fields and 79 rows this warning is printed.
    if (rows.size() != kRuleCount)
        out << "**The printer's rows do not match the rules' count.**\n\n";
    // The columns run MOD, XM, S3M, IT, matching the order of the four Value calls in the loop.
    out << "| rule | what it says | MOD | XM | S3M | IT |\n|---|---|---|---|---|---|\n";
    for (const TRow& row : rows) {
        // Group must be a non-null string; an empty one prints no heading row.
        if (row.Group[0] != '\0')
            out << "| **" << row.Group << "** | | | | | |\n";
        // Each row is evaluated once per format table, so every cell is the Name text of that
        // format's value for the field.
        out << "| `" << row.Rule << "` | " << row.Meaning << " | " << row.Value(kModRules) << " | " << row.Value(kXmRules)
            << " | " << row.Value(kS3mRules) << " | " << row.Value(kItRules) << " |\n";
    }
    // Each variant turns on one argument of its format's rules function: one flag, or for the S3M
    // writer cases a writer other than Other with both flags off. Each variant is compared with
    // that format's plain table.
    const TVariant variants[] = {
        {"MOD: a 15-sample file (vertical-blank timing)", ModRules(true), kModRules},
        {"S3M: fast volume slides (flag 0x40, or written by ST3 3.00)", S3mRules(true, false, TS3mWriter::Other), kS3mRules},
        {"S3M: Amiga limits (flag 0x10)", S3mRules(false, true, TS3mWriter::Other), kS3mRules},
        {"S3M: written by Scream Tracker 3", S3mRules(false, false, TS3mWriter::ScreamTracker3), kS3mRules},
        {"S3M: written by Impulse Tracker or Schism Tracker", S3mRules(false, false, TS3mWriter::ImpulseLike), kS3mRules},
        {"S3M: written by OpenMPT", S3mRules(false, false, TS3mWriter::OpenMpt), kS3mRules},
        {"IT: Old effects (flag 0x10)", ItRules(true, false, false), kItRules},
        {"IT: Compatible Gxx (flag 0x20)", ItRules(false, true, false), kItRules},
        {"IT: sample mode (no instruments flag)", ItRules(false, false, true), kItRules},
    };
    // Only differences follow, so the prose states that unlisted rules keep the first table's
    // values.
    out << "\n## What the header flags change\n\n"
           "An S3M or IT file's header flags change these rules of its format's table (`S3mRules`, `ItRules`);\n"
           "every other rule stays as above.\n\n"
           "| flag | rule | table | with the flag |\n|---|---|---|---|\n";
    // Every variant is compared with every row, so a variant that changes nothing prints no line,
    // and one that changes several rules prints one line per rule.
    for (const TVariant& v : variants)
        for (const TRow& row : rows) {
            // The comparison is of printed text, so two values that print alike count as
            // unchanged.
            const std::string base = row.Value(v.Base), changed = row.Value(v.Rules);
            if (base != changed)
                out << "| " << v.Name << " | `" << row.Rule << "` | " << base << " | " << changed << " |\n";
        }
    return out.str();
}

} // namespace mivoxm::tool
