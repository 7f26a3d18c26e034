#include "panesearch.h"

#include <cstddef>
#include <limits>

PaneSearchResult SearchPane(std::string_view text, std::string_view find, int findPos, bool findNext) {
  PaneSearchResult result;
  result.findNext = findNext && findPos != 0;
  // 1-based start of the searched part; beyond the end it leaves nothing to search.
  std::size_t start = 1;
  if (result.findNext) start = find.size() + static_cast<std::size_t>(findPos);
  if (start > text.size() + 1 || find.empty()) return result;
  const std::size_t hit = text.find(find, start - 1);
  if (hit == std::string_view::npos || hit + 1 > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return result;
  result.findPos = static_cast<int>(hit + 1);
  return result;
}
