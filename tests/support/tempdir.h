#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
#include <filesystem>
#include <string>
#include <string_view>

class TempDir final {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing "/".
  const std::string& path() const { return m_path; }
  // path() + "/" + relative
  std::string file(std::string_view relative) const;
  // Writes bytes to path() + "/" + relative, creating the folders on the way.
  std::string write(std::string_view relative, std::string_view bytes) const;
  // The bytes of path() + "/" + relative ("" when missing).
  std::string read(std::string_view relative) const;

 private:
  std::string m_path;
};

// The process's working folder set to a folder for the life of the object, and the old
// one back when it goes, also when the test failed.
class WorkingFolder final {
 public:
  explicit WorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }
  ~WorkingFolder() { std::filesystem::current_path(m_old); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path m_old = std::filesystem::current_path();
};

// Reads a whole file; "" when it cannot be read.
std::string readBytes(const std::string& path);
// Writes a whole file, creating its folders; aborts the test program on failure.
void writeBytes(const std::string& path, std::string_view bytes);
