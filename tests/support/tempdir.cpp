/*
 * Gives a test a folder of its own, which the destructor removes, and reads and writes whole files
 * as plain bytes, with no change to line ends. TempDir's read and write build the full path and
 * leave the work to readBytes and writeBytes.
 */
#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zoq-test-XXXXXX").string();
  // mkdtemp replaces the X's in pattern's own buffer, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  // Errors are collected here because a destructor must not throw.
  std::error_code ec;
  // Tests make files read-only; give the owner write access back so they can go.
  for (auto it = fs::recursive_directory_iterator(m_path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(m_path, ec);
}

std::string TempDir::file(std::string_view relative) const { return m_path + "/" + std::string(relative); }

std::string TempDir::write(std::string_view relative, std::string_view bytes) const {
  std::string p = file(relative);
  writeBytes(p, bytes);
  return p;
}

std::string TempDir::read(std::string_view relative) const { return readBytes(file(relative)); }

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, std::string_view bytes) {
  fs::path p(path);
  // A bare file name has no parent, and creating an empty path would fail.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}
