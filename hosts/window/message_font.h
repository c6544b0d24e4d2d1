// The host's own small font for its messages: letters of both cases, digits and the signs its
// messages use.
#pragma once
#include <array>
#include <string_view>

namespace vpc {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The rows of a character's glyph ('#' is ink), or nullptr for one the font does not have.
const std::array<std::string_view, kGlyphHeight>* message_glyph(char ch);

}  // namespace vpc
