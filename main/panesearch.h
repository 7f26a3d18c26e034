#pragma once
// The output pane's search: a find text looked for in the pane's text (code-page bytes,
// lines joined by CR LF), going on behind the last hit while Find Next is pressed again.
// Positions are byte positions counted from 1; 0 stands for no hit.
#include <string_view>

struct PaneSearchResult {
  int findPos = 0;        // position of the hit in the whole text, 0 when none was found
  bool findNext = false;  // the Find Next option as the search leaves it
};

// findPos is the position of the last hit (0: search from the beginning), findNext the
// dialog's Find Next option. With a last hit and Find Next, the search starts at
// find.size() + findPos, else at the beginning. The comparison is exact and byte by
// byte: a hit may begin inside a double-byte character.
PaneSearchResult SearchPane(std::string_view text, std::string_view find, int findPos, bool findNext);
