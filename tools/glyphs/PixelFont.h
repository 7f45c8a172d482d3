// Our own 5 x 7 pixel letters for the characters "!" to "Z".
#pragma once

#include <array>
#include <string_view>

namespace glyphs {

constexpr char kFirst = '!';
constexpr char kLast = 'Z';
constexpr int kColumns = 5, kRows = 7;

// Seven rows of five pixels ('#' set) for c in kFirst..kLast.
std::array<std::string_view, kRows> Letter(char c);

} // namespace glyphs
