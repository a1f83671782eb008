/*
 * Tries the sources for a folder path in falling priority and returns at the first usable one,
 * keeping nothing between calls.
 */
#include "platform/posix/documents_folder.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/text_io.h"

namespace platform {

std::filesystem::path desktopDocuments() {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  // Without HOME the base is the current directory, so the fallbacks at the end may return a
  // relative path.
  fs::path h = home && *home ? fs::path(home) : fs::path(".");
  auto usable = [](const std::string& v) { return !v.empty() && fs::path(v).is_absolute(); };
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && usable(d)) return d;
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  fs::path dirs = (cfg && *cfg ? fs::path(cfg) : h / ".config") / "user-dirs.dirs";
  const std::string text = rt::readTextFile(dirs).value_or("");
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // Done after unquoting and before the absolute-path test: with h as /home/u, "$HOME/Docs"
    // loses five characters and becomes /home/u/Docs.
    if (v.rfind("$HOME", 0) == 0) v = h.string() + v.substr(5);
    if (usable(v)) return v;
  }
  // With an error code, a failed lookup yields false instead of throwing.
  std::error_code ec;
  if (fs::is_directory(h / "Documents", ec)) return h / "Documents";
  return h;
}

}  // namespace platform
