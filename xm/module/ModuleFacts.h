// The counts a listing of a module shows: what it holds, not what its header declares.
#pragma once

#include <cstdint>

namespace mivoxm {

class TMivoXMModule;

struct TModuleFacts {
    const char* Format = "";        // "MOD", "XM", "S3M", "IT", or "" for no module
    std::int32_t Patterns = 0;      // patterns with rows
    std::int32_t Instruments = 0;
    std::int32_t Samples = 0;       // samples with data
};

TModuleFacts FactsOf(const TMivoXMModule& Module);

} // namespace mivoxm
