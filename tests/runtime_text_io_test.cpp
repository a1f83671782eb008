// Reading text without streams: lines as a script is read, whole files as the art is.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/text_io.h"

namespace {

namespace fs = std::filesystem;

struct TextIo : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("gravok-text-io-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path write(const std::string& text) {
    const fs::path p = dir / "file";
    rt::File f(std::fopen(p.c_str(), "wb"));
    std::fwrite(text.data(), 1, text.size(), f.get());
    return p;
  }
};

TEST_F(TextIo, LinesAreReadAsTheyWereWritten) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"wait 1\n\nkey 39\n", {"wait 1", "", "key 39"}},
      {"quit", {"quit"}},          // the last line without its line end
      {"tap a\r\n", {"tap a\r"}},  // a carriage return is the line's, as the driver trims it
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    rt::File f(std::fopen(write(c.text).c_str(), "rb"));
    ASSERT_TRUE(f);
    std::vector<std::string> got;
    for (std::string line; rt::readLine(f.get(), line);) got.push_back(line);
    EXPECT_EQ(got, c.lines);
  }
}

TEST_F(TextIo, AWholeFileOrNothing) {
  const std::string text = std::string(20000, 'x') + std::string("\0<svg/>", 7);
  EXPECT_EQ(rt::readTextFile(write(text)), text);  // longer than one read, NUL bytes and all
  EXPECT_EQ(rt::readTextFile(write("")), std::string());
  EXPECT_EQ(rt::readTextFile(dir / "missing"), std::nullopt);
  EXPECT_EQ(rt::readTextFile(dir), std::nullopt);  // a folder opens, and cannot be read
}

}  // namespace
