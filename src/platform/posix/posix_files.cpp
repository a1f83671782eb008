#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

bool PosixFiles::exists(const std::filesystem::path& file) const {
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

std::optional<std::uintmax_t> PosixFiles::size(const std::filesystem::path& file) const {
  std::error_code ec;
  auto n = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  return n;
}

std::optional<std::string> PosixFiles::read(const std::filesystem::path& file, std::size_t limit) const {
  // Opened without blocking (a FIFO in the file's place must not stop the game) and checked
  // as a regular file on the descriptor itself, so that what is checked is what is read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.emplace();
    char buf[4096];
    while (text->size() < limit) {
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - text->size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        text.reset();
        break;
      }
      if (n == 0) break;
      text->append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

namespace {
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool PosixFiles::write(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, text);
  return (::close(fd) == 0) && ok;
}

bool PosixFiles::writeDurably(const std::filesystem::path& file, const std::string& text, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  auto tmp = file;
  tmp += ".tmp";
  auto fail = [&](const char* step) {
    why = std::string(step) + ": " + std::strerror(errno);
    return false;
  };
  // The staging file is always a new one of our own: whatever stands at its name (a file left
  // by a crash, or a link planted there) is removed first, and the open neither follows a link
  // nor takes over a file that appeared meanwhile. A folder at that name stays, and the write fails.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM)
    return fail("cannot remove the old staging file");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot create the staging file");
  bool ok = writeAll(fd, text);
  if (!ok) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = err;
    return fail("cannot write");
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("cannot flush to the disk");
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("cannot replace the file");
  }
  // The rename itself must reach the disk before the write counts as done.
  int dfd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace platform
