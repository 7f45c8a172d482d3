// The formats' rule tables (xm/module/MivoXMRules.h) as Markdown, for docs/format-rules.md.
#pragma once

#include <string>

namespace mivoxm::tool {

// The whole document: one table of every rule by format, then the rules each header flag
// of an S3M or IT file changes.
std::string FormatRulesMarkdown();

} // namespace mivoxm::tool
