// The formats the engine reads, in one table: per format its name, how a file of it is
// recognised, its reader and its rules. Loading, probing, the C interface and the tools take
// their lists from here; docs/adding-a-format.md says what a new format takes.
#pragma once

#include "xm/module/MivoXMModule.h"

#include <cstdint>
#include <span>
#include <string>

namespace mivoxm {

struct TMivoXMRules;
struct TReadCursor;

struct TModuleFormat {
    TMivoXMFormat Format;
    // Its name as listings show it ("MOD"); in lower case, the file name extension.
    const char* Name;
    // How a file is recognised, in words (for listings and the documentation).
    const char* Signature;
    // Whether the bytes carry the format's signature, from the headers alone: nothing is
    // allocated or decoded. The file may still be damaged past its headers.
    bool (*Recognise)(std::span<const std::uint8_t> File);
    // Reads the whole file (the cursor at its start) into a cleared module; false, with the
    // module in any state, when it cannot.
    bool (*Read)(TMivoXMModule& Module, TReadCursor& Cursor);
    // The format's rule set. A reader may pick a variant of it from the file's header flags
    // (S3M's fast slides and writer, IT's old effects and compatible Gxx).
    const TMivoXMRules& Rules;
};

// Every format, in the order a load tries them: those with a magic first, the MOD family,
// recognised by its layout, last.
std::span<const TModuleFormat> ModuleFormats();
// The entry of a format; nullptr for None.
const TModuleFormat* FindModuleFormat(TMivoXMFormat Format);
// The first format whose signature the bytes carry (what a load tries first); nullptr for none.
const TModuleFormat* RecogniseModuleFormat(std::span<const std::uint8_t> File);
// "MOD", "XM", ...; "" for None.
const char* FormatName(TMivoXMFormat Format);
// The names in words, in the table's order of listing: "MOD, XM, S3M or IT".
const std::string& FormatNamesInWords();

} // namespace mivoxm
