// A module assembled in memory for playback tests: patterns, instruments and samples are
// set directly, and the sequencer runs without an engine at 44100 Hz, 882 frames a tick.
#pragma once

#include "xm/module/MivoXMModule.h"
#include "xm/module/SampleData.h"
#include "xm/playback/MivoXMChannel.h"

#include <memory>
#include <vector>

namespace testing_support {

// Owns the module and sets its fields directly; the constructor leaves a 64-row pattern 0 and song
// length 1 in place, so a test then needs only cells, instruments and Start.
struct Song {
    std::unique_ptr<mivoxm::TMivoXMModule> Module;
    int Channels;

    explicit Song(int ChannelCount = 4, bool Linear = true) : Channels(ChannelCount)
    {
        Module = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
        Module->Clear();
        Module->FChannelCount = ChannelCount;
        Module->FSampleRate = 44100;
        // 882 frames at 44100 Hz make 50 ticks a second.
        Module->FTickSamples = 882;
        Module->FLinearSlides = Linear;
        Module->FSongLength = 1;
        Module->FLoaded = true;
        Pattern(0);
    }

    mivoxm::TMivoXMModule& M() { return *Module; }
    mivoxm::TMivoXMChannel& Ch(int c) { return *Module->FChannels[static_cast<std::size_t>(c)]; }

    // Resizes an existing pattern slot to Rows by the song's channel count and returns it; Set
    // writes into the same slot.
    mivoxm::TMivoXMPattern& Pattern(int p, int Rows = 64)
    {
        auto& pattern = *Module->FPatterns[static_cast<std::size_t>(p)];
        pattern.SetSize(Rows, Channels);
        return pattern;
    }
    void Set(int p, int Row, int Channel, mivoxm::TMivoXMPatternNote Cell)
    {
        Module->FPatterns[static_cast<std::size_t>(p)]->SetNote(Row, Channel, Cell);
    }
    // Copies List into the order table and sets the song length to its size; entries after the
    // list keep earlier values, and each value is cut to a byte.
    void Orders(std::vector<int> List)
    {
        for (std::size_t i = 0; i < List.size(); ++i)
            Module->FOrders[i] = static_cast<std::uint8_t>(List[i]);
        Module->FSongLength = static_cast<int>(List.size());
    }

    // Instrument i with one mono sample of the given values in slot 0, mapped for all notes.
    mivoxm::TMivoXMInstrument& Instrument(int i, std::vector<std::int32_t> Values = std::vector<std::int32_t>(64, 1000),
                                          int Volume = 64)
    {
        // Replaces the slot with a freshly cleared instrument whose sample 0 holds Values, by
        // default 64 values of 1000; PrepareEnds is called only after FData and FLength hold the
        // final values.
        auto& slot = Module->FInstruments[static_cast<std::size_t>(i)];
        slot = std::make_unique<mivoxm::TMivoXMInstrument>();
        slot->Clear();
        auto& s = slot->FSamples[0];
        s = std::make_unique<mivoxm::TMivoXMSample>();
        mivoxm::SetDataLength(*s, static_cast<std::int32_t>(Values.size()));
        for (std::size_t k = 0; k < Values.size(); ++k)
            s->FData[k] = Values[k];
        s->FLength = static_cast<std::int32_t>(Values.size());
        s->FVolume = Volume;
        mivoxm::PrepareEnds(*s);
        return *slot;
    }
    mivoxm::TMivoXMSample& SampleOf(int i) { return *Module->FInstruments[static_cast<std::size_t>(i)]->FSamples[0]; }

    void Start() { Module->Reset(); }
    void Ticks(int n)
    {
        for (int k = 0; k < n; ++k)
            Module->Tick();
    }
};

} // namespace testing_support
