#pragma once
// Comma text: a list of items written as one text, such as the extension field
// ("htm,html,php") or the link list of a banner page.
#include <string>
#include <string_view>
#include <vector>

// Splits a comma text into its items. Commas and blanks (codes 1 to 32) separate
// items; a blank after a comma is ignored; two commas in a row give an empty item and
// a comma that is the very last character gives an empty last item. An item that
// opens with a double quote runs to the next quote that is not doubled, and holds one
// quote for each doubled one; when no closing quote follows, the item is the rest of
// the text. A NUL byte ends the text.
std::vector<std::string> ParseCommaText(std::string_view text);
