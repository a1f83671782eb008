#include "app/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game {

namespace {

// White space as text parsers of the platform know it: ASCII spaces and line ends, the
// no-break space and the byte-order mark that some editors put in front of a saved number.
std::size_t spaceAt(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
  if (s.substr(i, 3) == "\xEF\xBB\xBF") return 3;
  if (s.substr(i, 2) == "\xC2\xA0") return 2;
  return 0;
}

std::string_view trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t n = spaceAt(s, b);
    if (n == 0) break;
    b += n;
  }
  s.remove_prefix(b);
  // Trailing space: scan forward so that multi-byte marks are recognised from their start.
  // NUL bytes count as space here: a file system may leave them after the text of a file that
  // was being written when the machine went down.
  std::size_t end = 0, i = 0;
  while (i < s.size()) {
    std::size_t n = s[i] == '\0' ? 1 : spaceAt(s, i);
    if (n == 0) {
      ++i;
      end = i;
    } else {
      i += n;
    }
  }
  return s.substr(0, end);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> progressValue(std::string_view text) {
  // A count is a few digits: a text longer than the reader takes is no count at all.
  if (text.size() > kProgressReadLimit) return std::nullopt;
  std::string_view t = trim(text);
  if (t.empty()) return 0.0;
  // Sign, digits, an optional fraction; nothing else (no exponent, no hexadecimal).
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++intDigits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++fracDigits;
  }
  if (i != t.size() || intDigits + fracDigits == 0) return std::nullopt;
  // Validated above, so strtod reads exactly this text; a huge count comes out as a huge double.
  std::string copy(t);
  return std::strtod(copy.c_str(), nullptr);
}

int unlockedPoints(std::string_view text) {
  std::optional<double> n = progressValue(text);
  if (!n || std::isnan(*n)) return 1;
  int count = 0;
  for (int k = 1; k <= kPointCount; ++k)
    if (k - 1 < *n) count = k;
  return std::max(count, 1);
}

std::string readProgress(rt::Files& files) {
  if (!files.exists(kProgressPath)) files.writeDurably(kProgressPath, "1");
  // One byte more than a count may have, so that a longer file reads as longer.
  std::optional<std::string> text = files.read(kProgressPath, kProgressReadLimit + 1);
  return text ? *text : std::string("1");
}

bool writeProgress(rt::Files& files, int unlockValue, std::string* error) {
  int u = std::clamp(unlockValue, 1, kPointCount);
  if (files.exists(kProgressPath)) {
    std::optional<std::string> text = files.read(kProgressPath, kProgressReadLimit + 1);
    // A file that is there but cannot be read (no read permission, a folder in its place) may
    // hold a greater count than this one: leave it as it is rather than overwrite it blind.
    if (!text) return true;
    std::optional<double> stored = progressValue(*text);
    if (stored && *stored > u) return true;
  }
  return files.writeDurably(kProgressPath, std::to_string(u), error);
}

}  // namespace game
