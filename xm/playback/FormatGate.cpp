#include "xm/playback/FormatGate.h"

#include "xm/module/MivoXMModule.h"
#include "xm/playback/MivoXMEffects.h"

#include <algorithm>

namespace mivoxm {
namespace {

// S3M and IT effect letters (A = 1).
constexpr std::int32_t Letter(char L) { return L - 'A' + 1; }

// The engine's note 1..96 for a cell's note: S3M's C-4 and IT's C-5 are its C-4 (49), as
// the readers set the samples' relative notes. Notes outside its range are not played.
std::int32_t EngineNote(TMivoXMFormat Format, std::int32_t Note)
{
    if (Format == TMivoXMFormat::It && Note > 120)
        return Note == kNoteOff ? kKeyOffNote : Note == kNoteCut ? kNoteCut : kNoteFade; // IT plays all three
    if (Note == kNoteCut || Note == kNoteOff)
        return kKeyOffNote; // without envelopes a key-off silences the note at once
    if (Note < 1 || Note > 120)
        return 0;
    const std::int32_t note = Format == TMivoXMFormat::It ? Note - 12 : Note;
    return note >= 1 && note <= 96 ? note : 0;
}

// The volume column: a volume 0..64 or a panning 0..64 (IT's encoding, which S3M shares).
std::int32_t EngineVolumeColumn(std::int32_t Volume)
{
    if (!(Volume & kHasVolume))
        return 0;
    const std::int32_t v = Volume & 0xFF;
    if (v <= 64)
        return vol::SetVolume.First + v;
    if (v >= 128 && v <= 192)
        return vol::SetPanning.First + std::min((v - 128) * 4, 255) / 16;
    return 0;
}

} // namespace

TMivoXMPatternNote PlayableCell(const TMivoXMModule& Module, std::int32_t Channel, const TMivoXMPatternNote& Cell)
{
    const TMivoXMFormat format = Module.FFormat;
    if (format != TMivoXMFormat::S3m && format != TMivoXMFormat::It)
        return Cell;
    TMivoXMPatternNote out;
    const auto& setting = Module.FChannelSettings[static_cast<std::size_t>(std::clamp(Channel, 0, 63))];
    // A disabled or AdLib channel is not heard; its effects still act.
    if (!setting.Disabled && !setting.Adlib) {
        out.Note = EngineNote(format, Cell.Note);
        out.Instrument = Cell.Instrument;
        out.Volume = EngineVolumeColumn(Cell.Volume);
    }
    const std::int32_t p = Cell.Parameter;
    switch (Cell.Effect) {
    case Letter('A'):
        if (p != 0)
            out = {out.Note, out.Instrument, out.Volume, fx::SetSpeed, p};
        break;
    case Letter('B'): out = {out.Note, out.Instrument, out.Volume, fx::PositionJump, p}; break;
    case Letter('C'):
        // S3M writes the row in decimal (C10 is row 10), IT in hexadecimal.
        out = {out.Note, out.Instrument, out.Volume, fx::BreakToRow, format == TMivoXMFormat::S3m ? (p >> 4) * 10 + (p & 15) : p};
        break;
    case Letter('T'):
        if (p >= 0x20)
            out = {out.Note, out.Instrument, out.Volume, fx::SetTempo, p}; // T0x and T1x slide, still to come
        break;
    default: break;
    }
    return out;
}

bool PlaysInstrumentEnvelopes(const TMivoXMModule& Module)
{
    return Module.FRules.Envelopes != TEnvelopeStyle::None;
}

} // namespace mivoxm
