/*
 * Builds the module's fixed parts: its channels, one voice per channel, and every pattern object,
 * once at construction. Clear returns the module to an empty, unloaded state and runs on
 * destruction. It rebuilds the playing state, the channels that playback used, the song fields and
 * the patterns, then the MIDI macros. The macros live in FMidiConfig as fixed-width text slots:
 * ResetMidiConfig writes the defaults, SetMidiMacro writes one slot, and Macro reads one back, up
 * to its first zero.
 */
#include "xm/module/MivoXMModule.h"

#include "xm/playback/MivoXMChannel.h"
#include "xm/playback/MivoXMVoice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace mivoxm {

TMivoXMModule::TMivoXMModule(TMivoXM* Engine) : FEngine(Engine)
{
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(FChannels.size()); ++i)
        FChannels[static_cast<std::size_t>(i)] = std::make_unique<TMivoXMChannel>(*this, i);
    // Voices are copies of one voice built for this module, one per channel.
    FVoices.assign(FChannels.size(), TMivoXMVoice(*this));
    for (auto& p : FPatterns)
        p = std::make_unique<TMivoXMPattern>();
}

TMivoXMModule::~TMivoXMModule()
{
    Clear();
}

void TMivoXMModule::Clear()
{
    // The playing state as freshly made, whole: nothing of a song played before (effect
    // memories, loop counters, envelopes, voices, filter history) reaches the next load.
    // Channels playback never reached are as made but for the program's volume for them.
    StopBackgroundVoices();
    // Assigning a fresh TMivoXMPlayState resets every playing-state field of the base at once.
    static_cast<TMivoXMPlayState&>(*this) = TMivoXMPlayState{};
    // Only channels that playback used are rebuilt. The rest keep their state and just get full
    // host volume back.
    const std::int32_t touched = std::max(FChannelsTouched, PlayedChannels());
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(FChannels.size()); ++i) {
        if (i < touched)
            *FChannels[static_cast<std::size_t>(i)] = TMivoXMChannel(*this, i);
        else
            FChannels[static_cast<std::size_t>(i)]->FHostVolume = kHostVolumeFull;
    }
    FChannelsTouched = 0;
    FName.clear();
    FMessage.clear();
    FFormat = TMivoXMFormat::None;
    FRules = kXmRules;
    for (auto& instrument : FInstruments)
        instrument.reset();
    FSampleBank.clear();
    // shrink_to_fit releases the bank's storage, not just its elements.
    FSampleBank.shrink_to_fit();
    FChannelSettings.fill({});
    FInitialGlobalVolume = 64;
    FCreatedWith = FCompatibleWith = FHeaderGlobalVolume = FMixingVolume = 0;
    FPanSeparation = 128;
    FStereo = true;
    FInstrumentMode = FOldEffects = FCompatibleGxx = FAmigaLimits = FFastVolumeSlides = FSignedSamples = false;
    for (auto& pattern : FPatterns)
        pattern->Clear();
    FOrders.fill(0);
    FInitialSpeed = 6;
    FInitialTempo = 125;
    FSongLength = 0;
    FRestartPosition = 0;
    FLinearSlides = true;
    FExtendedFilterRange = false;
    // Reset runs after the song fields have their defaults. FLoaded is cleared after it.
    Reset();
    FLoaded = false;
    // This runs last, and it also clears FMidiConfigLoaded.
    ResetMidiConfig();
}

void TMivoXMModule::ResetMidiConfig()
{
    FMidiConfig.fill(0);
    SetMidiMacro(0, "FF");
    SetMidiMacro(1, "FC");
    SetMidiMacro(3, "9c n v");
    SetMidiMacro(4, "9c n 0");
    SetMidiMacro(8, "Cc p");
    SetMidiMacro(kGlobalMacros, "F0F000z");
    for (int k = 0; k < 16; ++k) {
        char text[16];
        // Each of the 16 parameter macros gets k * 8 in hex. For example, k = 2 gives "F0F00110".
        std::snprintf(text, sizeof text, "F0F001%02X", k * 8);
        SetMidiMacro(kGlobalMacros + kParameterMacros + k, text);
    }
    FMidiConfigLoaded = false;
}

void TMivoXMModule::SetMidiMacro(std::int32_t Slot, std::string_view Text)
{
    // There are kMidiConfigBytes / kMacroChars slots, and a slot outside them is ignored.
    if (Slot < 0 || Slot >= kMidiConfigBytes / kMacroChars)
        return;
    char* slot = FMidiConfig.data() + Slot * kMacroChars;
    std::memset(slot, 0, kMacroChars);
    // Text longer than a slot is cut to its width, leaving no zero. Macro handles this by stopping
    // at the slot's end.
    std::memcpy(slot, Text.data(), std::min<std::size_t>(Text.size(), kMacroChars));
}

std::string_view TMivoXMModule::Macro(std::int32_t Slot) const
{
    if (Slot < 0 || Slot >= kMidiConfigBytes / kMacroChars)
        return {};
    const char* slot = FMidiConfig.data() + Slot * kMacroChars;
    // The result ends at the slot's first zero, or at its full width if there is none.
    return {slot, static_cast<std::size_t>(std::find(slot, slot + kMacroChars, '\0') - slot)};
}

} // namespace mivoxm
