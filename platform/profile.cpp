#include "profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "codepage.h"
#include "files.h"

namespace profile {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Lines of the file without their line ends; CR LF, a lone LF and a lone CR all end a line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return codepage::asciiLower(a) == codepage::asciiLower(b);
}

// The section name of a "[name]" line.
bool sectionName(std::string_view line, std::string_view& name) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  std::size_t close = line.find(']');
  name = trim(close == std::string_view::npos ? line : line.substr(0, close));
  return true;
}

// The key and raw value of a "key=value" line; comment lines hold no key.
bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(t.substr(0, eq));
  value = t.substr(eq + 1);
  return true;
}

std::string cleanValue(std::string_view raw) {
  std::string_view v = trim(raw);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  // Values are C strings to every reader of the file: a NUL ends one.
  std::size_t nul = v.find('\0');
  if (nul != std::string_view::npos) v = v.substr(0, nul);
  if (v.size() > MaxValueLength) v = v.substr(0, MaxValueLength);
  return std::string(v);
}

}  // namespace

std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def) {
  std::string text;
  try {
    text = files::readFile(path);
  } catch (...) {
    return std::string(def);
  }
  bool inSection = false;
  for (std::string_view line : splitLines(text)) {
    std::string_view name, k, v;
    if (sectionName(line, name)) {
      if (inSection) break;
      inSection = sameName(name, section);
    } else if (inSection && keyLine(line, k, v) && sameName(k, key)) {
      return cleanValue(v);
    }
  }
  return std::string(def);
}

void writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
  std::string text;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) {
    // An existing file that cannot be read must not be replaced by a file holding
    // only this key.
    try {
      text = files::readFile(path);
    } catch (const std::exception& e) {
      throw WriteError(e.what());
    }
  }
  const std::vector<std::string_view> lines = splitLines(text);
  const std::string newLine = std::string(key) + "=" + std::string(value);

  // Index of the line to replace, or of the line after which the key goes.
  std::size_t replaceAt = SIZE_MAX, insertAfter = SIZE_MAX;
  bool inSection = false, found = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (sectionName(lines[i], name)) {
      if (inSection) break;
      inSection = sameName(name, section);
      if (inSection) {
        found = true;
        insertAfter = i;
      }
    } else if (inSection) {
      if (keyLine(lines[i], k, v) && sameName(k, key)) {
        replaceAt = i;
        break;
      }
      if (!trim(lines[i]).empty()) insertAfter = i;
    }
  }

  std::string out;
  out.reserve(text.size() + newLine.size() + section.size() + 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.append(i == replaceAt ? std::string_view(newLine) : lines[i]);
    out += "\r\n";
    if (replaceAt == SIZE_MAX && i == insertAfter) out += newLine + "\r\n";
  }
  if (!found) out += "[" + std::string(section) + "]\r\n" + newLine + "\r\n";

  try {
    files::saveFile(path, out);
  } catch (const std::exception& e) {
    throw WriteError(e.what());
  }
}

bool parseInteger(std::string_view text, int& value) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Hexadecimal takes up to 32 bits, as two's complement ("0xFFFFFFFF" is -1).
    std::uint32_t v = 0;
    std::string_view digits = text.substr(2);
    if (digits.size() > 8) return false;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return false;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    value = static_cast<int>(v);
    return true;
  }
  bool negative = !text.empty() && text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return false;
  long long v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  return readString(m_path, section, key, def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  int value;
  return parseInteger(readString(m_path, section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
  writeString(m_path, section, key, value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) const {
  writeString(m_path, section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
  writeString(m_path, section, key, value ? "1" : "0");
}

}  // namespace profile
