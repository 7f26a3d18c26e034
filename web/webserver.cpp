#include "webserver.h"

#include <cstdlib>

std::string WebServerBase() {
  const char* env = std::getenv("ZOQ_WEB_SERVER_BASE");
  std::string base = (env && *env) ? env : ZOQ_WEB_SERVER_BASE_DEFAULT;
  // Every path begins with "/", so a base given as "http://host/" must not double it.
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string WebServerUrl(std::string_view path) { return WebServerBase() + std::string(path); }
