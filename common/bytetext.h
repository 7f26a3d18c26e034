#pragma once
// Rules on plain byte strings that several windows and operations share.
#include <string_view>

// Blanks, tabs, line ends and the other control characters: the bytes of code 0 to 32.
constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// The text without the bytes of code 0 to 32 at either end.
std::string_view TrimControlChars(std::string_view text);

// True when the text holds nothing but bytes of code 0 to 32 (an empty text included).
inline bool IsBlankText(std::string_view text) { return TrimControlChars(text).empty(); }
