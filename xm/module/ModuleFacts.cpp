/*
 * Counts what a loaded module actually holds rather than what its header declares: patterns that
 * have rows, instrument slots that are filled, and samples that have both a length and data.
 */
#include "xm/module/ModuleFacts.h"

#include "xm/module/MivoXMModule.h"
#include "xm/module/ModuleFormats.h"

namespace mivoxm {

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
    // Samples in the module's sample bank add to the same total as the samples inside instruments.
    for (const auto& s : Module.FSampleBank)
        facts.Samples += s && s->FLength > 0 && s->FData;
    return facts;
}

} // namespace mivoxm
