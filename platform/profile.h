#pragma once
// INI profile files: section and key lines in the system code page, CR LF line ends.
// Names match without regard to ASCII case; a value read has blanks removed at both
// ends and one pair of enclosing quotes removed, and is cut at 2047 bytes. Every
// write goes to the disk at once; the object keeps no copy of the values.
#include <stdexcept>
#include <string>
#include <string_view>

namespace profile {

struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t MaxValueLength = 2047;

// The value of key in section, or def when the file, section or key is missing or
// the file cannot be read.
std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def);
// Replaces the value in place, or adds the key at the end of its section, or adds
// the section at the end of the file (created when missing), keeping every other
// line. Throws WriteError when the file cannot be written.
void writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value);

// An INI file bound to one path, with the typed reads and writes of a settings object.
class IniFile final {
 public:
  explicit IniFile(std::string path) : m_path(std::move(path)) {}
  const std::string& path() const { return m_path; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal, or hexadecimal after "0x"/"0X"; anything else, empty included, gives def.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // Read as an integer; any value other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
  void WriteInteger(std::string_view section, std::string_view key, int value) const;
  void WriteBool(std::string_view section, std::string_view key, bool value) const;  // "1" / "0"

 private:
  std::string m_path;
};

// The integer rule of ReadInteger on one text; false when it is not a whole number.
bool parseInteger(std::string_view text, int& value);

}  // namespace profile
