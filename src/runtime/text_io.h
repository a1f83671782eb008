#pragma once

// Reading text without the standard streams. The first stream a program makes sets up the
// whole locale machinery, every facet for two character types, and with it more than half a
// megabyte of the C++ library's code stays resident: the program makes none.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace rt {

// An open file, closed with its owner.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The whole of a file; nothing when it cannot be opened or read.
std::optional<std::string> readTextFile(const std::filesystem::path& file);

// The next line of `in` without its line end. False at the end of the input with nothing read;
// a last line without a line end is still a line.
bool readLine(std::FILE* in, std::string& line);

}  // namespace rt
