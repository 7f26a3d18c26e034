#include "rollinglinks.h"

#include "common/globalparam.h"
#include "main/commatext.h"
#include "platform/codepage.h"
#include "platform/shell.h"
#include "web/webserver.h"

std::string BuiltInLinkCaption() { return codepage::fromUtf8("ZOQ软件最新下载"); }

void LoadRollingLinks(const PageText& page) {
  RollingIndex = 0;
  CreateRollingLinkList();
  if (page.kind == PageText::Kind::Unreadable) return;
  const std::string linkText = page.kind == PageText::Kind::Html
                                   ? TextBetweenMarkers(page.html, kRollingOpenMarker, kRollingCloseMarker)
                                   : std::string();
  if (linkText.empty())
    *RollingLinks = {BuiltInLinkCaption(), WebServerUrl(kHomePagePath)};
  else
    *RollingLinks = ParseCommaText(linkText);
}

RollStep NextRollStep(const std::vector<std::string>& items, int index) {
  RollStep step;
  const long long n = static_cast<long long>(items.size());
  if (index < 0 || n <= static_cast<long long>(index) + 3) return step;
  const std::size_t i = static_cast<std::size_t>(index);
  step.show = true;
  step.rightCaption = items[i];
  step.rightTag = index + 1;
  step.leftCaption = items[i + 2];
  step.leftTag = index + 3;
  step.nextIndex = index + 4;
  return step;
}

RollStep TurnRollingLinks() {
  static const std::vector<std::string> none;
  RollStep step = NextRollStep(RollingLinks ? *RollingLinks : none, RollingIndex);
  RollingIndex = step.nextIndex;
  return step;
}

bool IsOpenableRollingTarget(std::string_view target) {
  if (IsWebAddress(target)) return true;
  return !shell::looksLocal(target);
}

void OpenRollingLink(int tag) {
  if (!RollingLinks || tag < 0 || static_cast<std::size_t>(tag) >= RollingLinks->size()) return;
  const std::string target = (*RollingLinks)[static_cast<std::size_t>(tag)];
  if (IsOpenableRollingTarget(target)) OpenPathOrUrl(target);
}
