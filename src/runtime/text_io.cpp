/*
 * Reads whole files and single lines through C stdio, byte for byte, with no newline conversion of
 * its own.
 */
#include "text_io.h"

namespace rt {

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
  File f(std::fopen(file.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string text;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(f.get())) return std::nullopt;
  return text;
}

bool readLine(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::getc(in)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

}  // namespace rt
