// A module as the loader tests need it: empty and cleared, or loaded from bytes.
#pragma once

#include "xm/module/MivoXMModule.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace testing_support {

inline std::unique_ptr<mivoxm::TMivoXMModule> NewModule()
{
    auto m = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
    m->Clear();
    return m;
}

// The module after loading File; *Loaded (when given) says whether the load succeeded.
inline std::unique_ptr<mivoxm::TMivoXMModule> LoadModule(const std::vector<std::uint8_t>& File, bool* Loaded = nullptr)
{
    auto m = NewModule();
    const bool ok = m->LoadFromMemory(File);
    if (Loaded)
        *Loaded = ok;
    return m;
}

// The module after loading File, started from its beginning at SampleRate, for tests that tick
// it by hand.
inline std::unique_ptr<mivoxm::TMivoXMModule> StartModule(const std::vector<std::uint8_t>& File, std::int32_t SampleRate = 44100)
{
    auto m = LoadModule(File);
    m->FSampleRate = SampleRate;
    m->Reset();
    return m;
}

} // namespace testing_support
