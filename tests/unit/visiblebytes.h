#pragma once
// Bytes with their line ends and NULs spelled out, so that a failed comparison shows
// where each CR and LF stands.
#include <string>
#include <string_view>

inline std::string visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c == '\0') {
      out += "<NUL>";
    } else {
      out += c;
    }
  }
  return out;
}
