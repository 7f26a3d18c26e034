#pragma once
// The system's 8-bit code page: every file text, path, INI value and page text the
// tool handles is a byte string in it. QString appears only at a widget.
#include <cstddef>
#include <string>
#include <string_view>

namespace codepage {

enum class CodePage { Gbk, Utf8 };

// The code page chosen from the locale: UTF-8 for a UTF-8 locale, GBK for a GB2312,
// GBK or GB18030 locale and for the C or POSIX locale. Read once, on first use.
CodePage systemCodePage();
// Tests and the start-up code may fix it explicitly.
void setSystemCodePage(CodePage cp);
// The code page that a locale's codeset name (nl_langinfo(CODESET)) stands for.
CodePage fromCodeset(std::string_view codeset);
// The code page that the locale variables name, for when the locale cannot be set: the
// first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides by the codeset
// after its "." ("zh_CN.UTF-8", "en_US.utf8"); none, or one without a codeset, is as C.
CodePage fromLocaleNames(const char* lcAll, const char* lcCtype, const char* lang);
// The code page of the process's locale, set from the environment: what
// systemCodePage() takes on first use.
CodePage fromLocale();

// True when the byte opens a character of more than one byte.
bool isLeadByte(CodePage cp, unsigned char byte);
inline bool isLeadByte(unsigned char byte) { return isLeadByte(systemCodePage(), byte); }

// Length in bytes of the character that starts at pos (1 at the end of a truncated
// sequence, never beyond the text).
std::size_t charLength(CodePage cp, std::string_view text, std::size_t pos);

// Length of the well-formed UTF-8 character at pos (no overlong forms, no surrogates,
// nothing above U+10FFFF); 0 when the bytes there are not one.
std::size_t utf8CharLength(std::string_view text, std::size_t pos);

// Conversion to and from Unicode (UTF-8). A character that the target cannot
// represent, and a byte sequence that is not valid in the source, becomes "?"; lost,
// when given, is set true when that happened (a "?" of the source is no loss).
std::string toUtf8(std::string_view bytes, CodePage cp);
std::string fromUtf8(std::string_view utf8, CodePage cp, bool* lost = nullptr);
inline std::string toUtf8(std::string_view bytes) { return toUtf8(bytes, systemCodePage()); }
inline std::string fromUtf8(std::string_view utf8) { return fromUtf8(utf8, systemCodePage()); }

// Single-byte letters A to Z made a to z; double-byte characters copied unchanged.
std::string asciiLower(std::string_view bytes, CodePage cp);
inline std::string asciiLower(std::string_view bytes) { return asciiLower(bytes, systemCodePage()); }
// Every byte from 'A' to 'Z' made 'a' to 'z', also where it is the second byte of a
// double-byte character: for a text that is only searched for plain ASCII words.
std::string asciiLowerBytes(std::string_view bytes);

}  // namespace codepage
