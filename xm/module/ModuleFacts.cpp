#include "xm/module/ModuleFacts.h"

#include "xm/module/MivoXMModule.h"

namespace mivoxm {

const char* FormatName(TMivoXMFormat Format)
{
    switch (Format) {
    case TMivoXMFormat::Mod: return "MOD";
    case TMivoXMFormat::Xm: return "XM";
    case TMivoXMFormat::S3m: return "S3M";
    case TMivoXMFormat::It: return "IT";
    case TMivoXMFormat::None: break;
    }
    return "";
}

TModuleFacts FactsOf(const TMivoXMModule& Module)
{
    TModuleFacts facts;
    facts.Format = FormatName(Module.FFormat);
    for (const auto& p : Module.FPatterns)
        facts.Patterns += p->FRows > 0; // rows without stored data read as empty cells
    for (const auto& in : Module.FInstruments) {
        if (!in)
            continue;
        ++facts.Instruments;
        for (const auto& s : in->FSamples)
            facts.Samples += s && s->FLength > 0 && s->FData;
    }
    for (const auto& s : Module.FSampleBank)
        facts.Samples += s && s->FLength > 0 && s->FData;
    return facts;
}

} // namespace mivoxm
