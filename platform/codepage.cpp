#include "codepage.h"

#include <iconv.h>
#include <langinfo.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

namespace codepage {

namespace {

constexpr int NotChosen = -1;
std::atomic<int> g_codePage{NotChosen};

// Codeset names are written in many ways ("UTF-8", "utf8", "GB_2312"); compare them
// upper-cased and without separators.
std::string canonicalCodeset(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ' || c == '.') continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Where the UTF-8 sequence at pos stands: its length when it is well-formed (no
// overlong forms, no surrogates, nothing above U+10FFFF), else 0 with `bad` the length
// of its longest valid beginning, which counts as one broken character.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos, std::size_t* bad = nullptr) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = at(pos);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  }
  std::size_t good = 1;
  if (len != 0) {
    while (good < len && pos + good < text.size()) {
      const unsigned char b = at(pos + good);
      if (good == 1 ? (b < lo || b > hi) : !isContinuation(b)) break;
      ++good;
    }
    if (good == len) return len;
  }
  if (bad) *bad = good;
  return 0;
}

bool isGbkTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

std::string sanitizeUtf8(std::string_view text, bool* lost = nullptr) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t bad = 1;
    std::size_t len = utf8SequenceLength(text, pos, &bad);
    if (len == 0) {
      out += '?';
      if (lost) *lost = true;
      pos += bad;
    } else {
      out.append(text.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

iconv_t openGbk(bool toUtf8) {
  for (const char* name : {"GBK", "CP936"}) {
    iconv_t cd = toUtf8 ? iconv_open("UTF-8", name) : iconv_open(name, "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  }
  return reinterpret_cast<iconv_t>(-1);
}

// One pair of conversion descriptors per thread: a descriptor keeps shift state and
// may not be shared between threads.
struct GbkConverters {
  iconv_t toUtf8 = openGbk(true);
  iconv_t fromUtf8 = openGbk(false);
  ~GbkConverters() {
    if (toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8);
    if (fromUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf8);
  }
};

GbkConverters& converters() {
  thread_local GbkConverters c;
  return c;
}

// How many source bytes one "?" stands for when iconv stops at pos.
using SkipRule = std::size_t (*)(std::string_view text, std::size_t pos);

std::size_t skipGbk(std::string_view text, std::size_t pos) {
  // A well-formed pair that has no Unicode mapping is one character; a lead byte
  // without a valid trail is a character of its own, and the byte after it is read
  // afresh (it may be a line end).
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 >= 0x81 && b0 <= 0xFE && pos + 1 < text.size() &&
      isGbkTrailByte(static_cast<unsigned char>(text[pos + 1])))
    return 2;
  return 1;
}

std::size_t skipUtf8(std::string_view text, std::size_t pos) {
  std::size_t bad = 1;
  std::size_t len = utf8SequenceLength(text, pos, &bad);
  return len == 0 ? bad : len;
}

std::string convert(iconv_t cd, std::string_view text, SkipRule skip, bool* lost) {
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter only ASCII survives; everything else is unrepresentable.
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
      if (static_cast<unsigned char>(text[pos]) < 0x80) {
        out += text[pos++];
      } else {
        out += '?';
        if (lost) *lost = true;
        pos += skip(text, pos);
      }
    }
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.reserve(text.size() * 3 / 2 + 16);
  char buffer[4096];
  std::size_t pos = 0;
  while (pos < text.size()) {
    char* in = const_cast<char*>(text.data() + pos);
    std::size_t inLeft = text.size() - pos;
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    const int err = errno;
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    pos = static_cast<std::size_t>(in - text.data());
    if (rc != static_cast<std::size_t>(-1)) continue;
    if (err == E2BIG) continue;
    // EILSEQ (invalid or unrepresentable) or EINVAL (cut off at the end).
    out += '?';
    if (lost) *lost = true;
    pos += skip(text, pos);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

void lowerLetter(char& c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

std::size_t utf8CharLength(std::string_view text, std::size_t pos) { return utf8SequenceLength(text, pos); }

CodePage fromCodeset(std::string_view codeset) {
  const std::string name = canonicalCodeset(codeset);
  if (name == "UTF8") return CodePage::Utf8;
  // GB2312, GBK, GB18030, and the C / POSIX locale (ANSI_X3.4-1968): the tool's own
  // double-byte code page. A codeset the tool does not know falls back to it too.
  return CodePage::Gbk;
}

CodePage fromLocaleNames(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* name : {lcAll, lcCtype, lang}) {
    if (!name || !*name) continue;
    std::string_view locale(name);
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return fromCodeset("");
    std::string_view codeset = locale.substr(dot + 1);
    return fromCodeset(codeset.substr(0, codeset.find('@')));
  }
  return fromCodeset("");
}

CodePage fromLocale() {
  // A locale that is named but not installed cannot be set, and the process stays in
  // the C locale; the name still says which code page the user's files are in.
  if (!std::setlocale(LC_ALL, ""))
    return fromLocaleNames(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  const char* codeset = nl_langinfo(CODESET);
  return fromCodeset(codeset ? codeset : "");
}

CodePage systemCodePage() {
  int cp = g_codePage.load(std::memory_order_acquire);
  if (cp != NotChosen) return static_cast<CodePage>(cp);
  int expected = NotChosen;
  g_codePage.compare_exchange_strong(expected, static_cast<int>(fromLocale()), std::memory_order_acq_rel);
  return static_cast<CodePage>(g_codePage.load(std::memory_order_acquire));
}

void setSystemCodePage(CodePage cp) { g_codePage.store(static_cast<int>(cp), std::memory_order_release); }

bool isLeadByte(CodePage cp, unsigned char byte) {
  if (cp == CodePage::Gbk) return byte >= 0x81 && byte <= 0xFE;
  return byte >= 0xC2 && byte <= 0xF4;
}

std::size_t charLength(CodePage cp, std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (cp == CodePage::Gbk) return (isLeadByte(cp, b0) && pos + 1 < text.size()) ? 2 : 1;
  std::size_t len = utf8SequenceLength(text, pos);
  return len == 0 ? 1 : len;
}

std::string toUtf8(std::string_view bytes, CodePage cp) {
  if (isAscii(bytes)) return std::string(bytes);
  if (cp == CodePage::Utf8) return sanitizeUtf8(bytes);
  return convert(converters().toUtf8, bytes, skipGbk, nullptr);
}

std::string fromUtf8(std::string_view utf8, CodePage cp, bool* lost) {
  if (isAscii(utf8)) return std::string(utf8);
  if (cp == CodePage::Utf8) return sanitizeUtf8(utf8, lost);
  return convert(converters().fromUtf8, utf8, skipUtf8, lost);
}

std::string asciiLower(std::string_view bytes, CodePage cp) {
  std::string out(bytes);
  for (std::size_t pos = 0; pos < out.size();) {
    std::size_t len = charLength(cp, out, pos);
    if (len == 1) lowerLetter(out[pos]);
    pos += len;
  }
  return out;
}

std::string asciiLowerBytes(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) lowerLetter(c);
  return out;
}

}  // namespace codepage
