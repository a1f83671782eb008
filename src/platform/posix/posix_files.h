#pragma once

// The documents folder's files on a POSIX system: the desktop's file system, and in the
// browser the page's in-memory one, which emscripten serves through the same calls.

#include "runtime/backend.h"

namespace platform {

class PosixFiles final : public rt::FileBackend {
 public:
  bool exists(const std::filesystem::path& file) const override;
  std::optional<std::uintmax_t> size(const std::filesystem::path& file) const override;
  std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit) const override;
  bool write(const std::filesystem::path& file, const std::string& text) override;
  // Staged in FILE.tmp beside it, flushed and synced, renamed over the file, and the folder
  // synced so that the rename is on the disk too.
  bool writeDurably(const std::filesystem::path& file, const std::string& text, std::string& why) override;
};

}  // namespace platform
