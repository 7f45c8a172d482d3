// Files embedded in an executable at build time, found by name and type.
//
// The build (cmake/EmbedResources.cmake) generates one function per executable that
// returns its TResourceTable; code that wants "its program's" resources receives that
// table, so nothing here is global and tests can build tables of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zorvik {

// Resource types, named as the show names them.
inline constexpr std::string_view RT_RCDATA = "RCDATA";
inline constexpr std::string_view RT_BITMAP = "BITMAP";

struct TResource {
    std::string_view Name;               // matched without regard to ASCII case
    std::string_view Type;               // likewise
    std::span<const unsigned char> Bytes; // the file's bytes, in read-only memory
};

class TResourceTable {
public:
    constexpr TResourceTable() = default;
    constexpr explicit TResourceTable(std::span<const TResource> Entries) : FEntries(Entries) {}

    // The bytes of the resource Name of type Type, or nothing.
    std::optional<std::span<const unsigned char>> Find(std::string_view Name, std::string_view Type) const;

private:
    std::span<const TResource> FEntries;
};

} // namespace zorvik
