#pragma once
// The rolling links: read once from the first banner page into RollingLinks (common/
// globalparam.h), shown two at a time on the two rolling labels, opened on a press.
#include <string>
#include <string_view>
#include <vector>

#include "web/bannercheck.h"

inline constexpr std::string_view kRollingOpenMarker = "zoqrollaver_";
inline constexpr std::string_view kRollingCloseMarker = "_zoqrollaver";

// The caption of the link that a page naming none leaves in the list, in the system
// code page; its target is the maker's home page.
std::string BuiltInLinkCaption();

// Fills RollingLinks from the page: the comma text between the markers, or the
// built-in link when there is none (no page, no markers, nothing between them). An
// unreadable page leaves the list as it was. RollingIndex starts over either way, and
// the list is created when it does not exist.
void LoadRollingLinks(const PageText& page);

// One tick of the rolling labels.
struct RollStep {
  bool show = false;  // false: too few items from the index on; the labels stay
  std::string rightCaption;
  int rightTag = 0;
  std::string leftCaption;
  int leftTag = 0;
  int nextIndex = 0;
};
// The step from `index` over the items: captions of items i and i + 2, tags i + 1 and
// i + 3, next index i + 4; when fewer than four items remain from i on, nothing is
// shown and the next index is 0.
RollStep NextRollStep(const std::vector<std::string>& items, int index);
// NextRollStep over RollingLinks (an absent list counts as empty), with RollingIndex
// moved on.
RollStep TurnRollingLinks();

// True for a target that a rolling label may hand to the shell: a web address, or a
// text without a colon that does not begin with "/", which opens as "http://" + text.
// Anything else (a local path, another scheme) never opens.
bool IsOpenableRollingTarget(std::string_view target);
// Opens item `tag` of RollingLinks through OpenPathOrUrl when it is an openable
// target; a tag outside the list does nothing.
void OpenRollingLink(int tag);
