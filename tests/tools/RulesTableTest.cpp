// docs/format-rules.md is what tools/rules prints from the rules the engine plays by: a rule
// changed, added or renamed without the document printed again fails here.
#include "tools/rules/RulesTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(RulesTable, TheCommittedDocumentIsWhatThePrinterPrints)
{
    std::ifstream in(std::string(ZORVIK_SOURCE_DIR) + "/docs/format-rules.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/format-rules.md is missing";
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(committed, mivoxm::tool::FormatRulesMarkdown())
        << "print it again: build/<dir>/tools/rules/rules-table > docs/format-rules.md";
}

TEST(RulesTable, EveryRuleHasItsRowAndEachFormatItsValue)
{
    const std::string doc = mivoxm::tool::FormatRulesMarkdown();
    EXPECT_EQ(doc.find("do not match"), std::string::npos);
    for (const char* rule : {"`Pitch`", "`RowRepetitionsReplayFirstTick`", "`TremorLengths`", "`KeyOff`", "`SampleAutoVibrato`"})
        EXPECT_NE(doc.find(rule), std::string::npos) << rule;
    // The flags' section lists what each flag changes, e.g. IT's Old effects the tremor.
    EXPECT_NE(doc.find("| IT: Old effects (flag 0x10) | `TremorLengths` | ZeroAsOne | AddOne |"), std::string::npos);
}
