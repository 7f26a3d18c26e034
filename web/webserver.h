#pragma once
// The maker's web server: its base address and the addresses of its pages.
#include <string>
#include <string_view>

// Paths of the pages on the maker's web server.
inline constexpr std::string_view kBannerFirstPath = "/gg/bp/first/";
inline constexpr std::string_view kBannerNowPath = "/gg/bp/now/";
inline constexpr std::string_view kBannerNextPath = "/gg/bp/next/";
inline constexpr std::string_view kHelpPagePath = "/demo/vuduviduzodo/";
inline constexpr std::string_view kProductPagePath = "/tr/";
inline constexpr std::string_view kHomePagePath = "/";

// Scheme and host of the maker's web server, without a trailing "/": the variable
// ZOQ_WEB_SERVER_BASE of the environment when it is set and not empty, else the
// address fixed when the program was built. Read afresh on every call.
std::string WebServerBase();

// WebServerBase() followed by the path, e.g. WebServerUrl(kHelpPagePath).
std::string WebServerUrl(std::string_view path);
