#include "xm/module/ModuleFormats.h"

#include "xm/module/MivoXMRules.h"
#include "xm/module/ModuleReaders.h"

#include <array>

namespace mivoxm {

namespace {

// The order a load tries them in. A file with a magic that its reader refuses goes on to the
// next: a MOD's title or first sample name may hold "SCRM" or "IMPM" by chance.
const std::array<TModuleFormat, 4> kFormats{{
    {TMivoXMFormat::It, "IT", "\"IMPM\" at offset 0", HasItSignature, ReadIt, kItRules},
    {TMivoXMFormat::S3m, "S3M", "\"SCRM\" at offset 0x2C", HasS3mSignature, ReadS3m, kS3mRules},
    {TMivoXMFormat::Xm, "XM", "\"Extended Module: \" at offset 0, counts the reader accepts", HasXmSignature, ReadXm,
     kXmRules},
    {TMivoXMFormat::Mod, "MOD", "a known tag at offset 1080, or Soundtracker's 15-sample headers", HasModLayout,
     ReadMod, kModRules},
}};

// The order listings name them in: the oldest format first.
constexpr std::array kListing{TMivoXMFormat::Mod, TMivoXMFormat::Xm, TMivoXMFormat::S3m, TMivoXMFormat::It};

} // namespace

std::span<const TModuleFormat> ModuleFormats() { return kFormats; }

const TModuleFormat* FindModuleFormat(TMivoXMFormat Format)
{
    for (const auto& f : kFormats)
        if (f.Format == Format)
            return &f;
    return nullptr;
}

const TModuleFormat* RecogniseModuleFormat(std::span<const std::uint8_t> File)
{
    for (const auto& f : kFormats)
        if (f.Recognise(File))
            return &f;
    return nullptr;
}

const char* FormatName(TMivoXMFormat Format)
{
    const TModuleFormat* f = FindModuleFormat(Format);
    return f ? f->Name : "";
}

const std::string& FormatNamesInWords()
{
    static const std::string words = [] {
        std::string s;
        for (std::size_t i = 0; i < kListing.size(); ++i) {
            if (i > 0)
                s += i + 1 == kListing.size() ? " or " : ", ";
            s += FormatName(kListing[i]);
        }
        return s;
    }();
    return words;
}

} // namespace mivoxm
