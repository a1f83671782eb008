#pragma once

// Files under the user's documents folder, each write logged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class EventLog;
class FileBackend;

// Paths are relative to the documents folder, "/" separated. The platform's FileBackend stores
// them; what is written is logged here.
class Files {
 public:
  Files(std::filesystem::path documents, EventLog& log, FileBackend& storage);
  const std::filesystem::path& documents() const { return docs_; }
  std::filesystem::path resolve(std::string_view rel) const;
  bool exists(std::string_view rel) const;
  std::optional<std::uintmax_t> size(std::string_view rel) const;
  // The file's text, at most its first `limit` bytes; nothing when it is not a readable
  // regular file.
  std::optional<std::string> read(std::string_view rel, std::size_t limit = SIZE_MAX) const;
  // Creates missing folders, empties the file and writes `text`. False on any failure.
  bool write(std::string_view rel, const std::string& text);
  // The same, but the file always holds either its old or its new content: the text goes to a
  // temporary file in the same folder, is flushed and synced, and replaces the old file. A
  // failure is logged as a "write-failed" file event and its reason is left in `error`.
  bool writeDurably(std::string_view rel, const std::string& text, std::string* error = nullptr);

 private:
  std::filesystem::path docs_;
  EventLog& log_;
  FileBackend& storage_;
};

}  // namespace rt
