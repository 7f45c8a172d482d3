// rules-table: prints docs/format-rules.md, the formats' rules as the engine has them.
//   rules-table > docs/format-rules.md
#include "tools/rules/RulesTable.h"

#include <iostream>

int main()
{
    std::cout << mivoxm::tool::FormatRulesMarkdown();
    return 0;
}
