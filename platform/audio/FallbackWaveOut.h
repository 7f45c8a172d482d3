// A wave output over two devices: the first when it opens, the second otherwise. Every call
// after Open goes to the one that opened.
#pragma once

#include "xm/mixer/WaveOut.h"

#include <memory>

namespace zorvik {

class TFallbackWaveOut final : public mivoxm::IWaveOut {
public:
    TFallbackWaveOut(std::unique_ptr<mivoxm::IWaveOut> First, std::unique_ptr<mivoxm::IWaveOut> Second);

    int Open(const mivoxm::TWaveFormat& Format) override;
    int Prepare(mivoxm::TWaveHeader& Header) override { return FActive->Prepare(Header); }
    int Write(mivoxm::TWaveHeader& Header) override { return FActive->Write(Header); }
    int Unprepare(mivoxm::TWaveHeader& Header) override { return FActive->Unprepare(Header); }
    int Reset() override { return FActive->Reset(); }
    int Close() override { return FActive->Close(); }
    // Whether the second device stands in for the first.
    bool FellBack() const { return FActive == FSecond.get(); }

private:
    std::unique_ptr<mivoxm::IWaveOut> FFirst, FSecond;
    mivoxm::IWaveOut* FActive;
};

} // namespace zorvik
