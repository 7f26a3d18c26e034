#pragma once
// The pattern replacement: a find text holding the marker "#key#" names a prefix and a
// suffix, and each span from a prefix occurrence to the next suffix after it is
// replaced as a whole.
#include <string_view>

#include "main/textmatch.h"
#include "platform/codepage.h"

inline constexpr std::string_view KeyMarker = "#key#";
// One scan replaces at most this many spans.
inline constexpr int PatternPassLimit = 1000;

// Applies one trimmed pair to a text. Without the marker (matched exactly, first
// occurrence only) find is replaced as in ReplaceMatches. With it: prefix and suffix
// are the parts before and after the marker; from the start, each prefix occurrence
// and the first suffix occurrence that begins behind it make a span, which is replaced
// by repl literally, and the scan goes on behind that suffix in the original text (so
// inserted text is never scanned). Spans may cross line ends. The scan ends after
// PatternPassLimit spans, or at the first prefix occurrence that no suffix follows:
// then no later one can have a suffix either, and the rest of the text stays as it is.
// An empty prefix or suffix is never found. Prefix and suffix match only at character
// starts of the code page.
Replaced ReplaceKeyPattern(std::string_view text, std::string_view find, std::string_view repl,
                           codepage::CodePage cp);
