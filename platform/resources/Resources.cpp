/*
 * Looks a resource up by scanning the table's entries in order and comparing both name and type
 * with ASCII-only case folding; the first match wins, so a later duplicate is never returned.
 */
#include "platform/resources/Resources.h"

#include <algorithm>

namespace zorvik {
namespace {

bool SameText(std::string_view A, std::string_view B)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<std::span<const unsigned char>> TResourceTable::Find(std::string_view Name, std::string_view Type) const
{
    for (const TResource& r : FEntries)
        if (SameText(r.Name, Name) && SameText(r.Type, Type))
            return r.Bytes;
    return std::nullopt;
}

} // namespace zorvik
