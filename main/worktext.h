#pragma once
// The work text: the file under work as one string of lines, each line ended by CR LF.
// Every batch loads a file into it, changes it there and saves it.
#include <string>
#include <string_view>

#include "platform/files.h"

// The full text that the lines of bytes give. The bytes are taken up to their first
// NUL; CR LF, a lone CR and a lone LF each end a line (so LF CR and CR CR LF end two);
// a line end at the very end starts no further line. Every line is then followed by
// CR LF; no lines give the empty text.
std::string JoinedLines(std::string_view bytes);

class WorkText final {
 public:
  const std::string& text() const { return m_text; }
  bool empty() const { return m_text.empty(); }

  // Replaces the whole text by the lines of bytes (JoinedLines). On an error the work
  // text stays as it was.
  void setText(std::string_view bytes);
  // The same, keeping the bytes' own storage when they already form a full text.
  void adoptText(std::string&& bytes);
  void clear() { m_text.clear(); }

  // Reads the whole file into the work text. A file that holds a NUL byte cannot pass
  // through the lines without losing what follows it: it is not taken (false, work text
  // unchanged). Throws files::Error when the file cannot be read.
  [[nodiscard]] bool load(const std::string& path);
  // The same, false also when no file is there (a missing path, or a folder).
  [[nodiscard]] bool loadIfFile(const std::string& path, bool& isFile);
  // Writes the full text to the file, byte for byte (files::saveFile: refuses a
  // read-only file, never leaves half a file). Throws files::Error.
  // readStamp and onDisk, when given, are what a read of that file saw (files::saveFile).
  files::Saved save(const std::string& path, const files::Stamp* readStamp = nullptr,
                    const std::string_view* onDisk = nullptr) const;
  // The same, back to the file loaded last; a change that another program made to it
  // since the load is never overwritten (files::Changed).
  files::Saved saveLoaded() const;

 private:
  friend void ReplaceInWorkText(WorkText& work, std::string_view find, std::string_view repl);
  // Takes the bytes read from path unless they hold a NUL byte.
  bool adoptLoaded(const std::string& path, std::string&& bytes, const files::Stamp& stamp,
                   files::OpenFile&& file);

  std::string m_text;
  mutable files::Saver m_saver;  // keeps the folder of the last save open for the next
  std::string m_loadedPath;
  // The file loaded last, open until it is saved: the save's rename then leaves the
  // freeing of its old bytes to the close, after the file has its new ones.
  mutable files::OpenFile m_loadedFile;
  files::Stamp m_loadedStamp;
  // The text is still the file's bytes as loaded, so saving it back writes nothing.
  bool m_asLoaded = false;
  // The storage of an earlier text, reused for the next text built, so that a batch
  // allocates little once it has passed its largest file.
  std::string m_spare;
};

// Replaces every occurrence of find in the work text by repl (the plain matching rule
// of textmatch.h, in the system code page) and sets the result as the full text again,
// so line breaks in repl become line breaks. An error leaves the work text as it was.
void ReplaceInWorkText(WorkText& work, std::string_view find, std::string_view repl);
