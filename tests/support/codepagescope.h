#pragma once
// The system code page is one global of the process: a test that needs another one
// takes it for a scope, so that the tests after it, in whatever order they run, find
// the code page that their test program starts with.
#include "platform/codepage.h"

class CodePageScope final {
 public:
  explicit CodePageScope(codepage::CodePage cp) : m_old(codepage::systemCodePage()) {
    codepage::setSystemCodePage(cp);
  }
  ~CodePageScope() { codepage::setSystemCodePage(m_old); }
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  codepage::CodePage m_old;
};
