// The automation driver: each command's answer as one JSON line, errors that let the script
// go on, and the last log when the game ends by itself.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

std::vector<nlohmann::json> lines(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  std::string l;
  while (std::getline(in, l)) v.push_back(nlohmann::json::parse(l));
  return v;
}

TEST(Driver, AnswersEachCommandAsOneJsonLine) {
  testing_support::Game g;
  auto out =
      lines(g.script("# a comment, then a blank line\n"
                     "\n"
                     "wait 250\n"
                     "dump\n"
                     "dump _coperta/playbtn\n"
                     "log\n"
                     "frobnicate\n"
                     "dump no/such/thing\n"
                     "tap nothing_here\n"
                     "wait soon\n"
                     "quit\n"
                     "dump\n"));
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0]["t"], 250);
  EXPECT_EQ(out[0]["path"], "");
  const auto& tree = out[0]["tree"];
  EXPECT_EQ(tree["class"], "main");
  for (const char* key : {"name", "class", "x", "y", "scaleX", "scaleY", "alpha", "visible", "frame",
                          "playing", "bounds", "fields", "children"})
    EXPECT_TRUE(tree.contains(key)) << key;
  EXPECT_TRUE(tree["fields"].contains("soundFxBoolean"));
  EXPECT_EQ(out[1]["tree"]["name"], "playbtn");
  EXPECT_TRUE(out[2]["events"].is_array());
  EXPECT_EQ(out[3]["line"], 7);
  EXPECT_TRUE(out[3].contains("error"));
  EXPECT_EQ(out[4]["line"], 8);
  EXPECT_EQ(out[5]["line"], 9);
  EXPECT_EQ(out[6]["line"], 10);
}

TEST(Driver, TheGamesOwnExitEndsTheScriptWithTheLastLog) {
  testing_support::Game g;
  auto out =
      lines(g.script("log\n"
                     "tap _coperta/exitbtn\n"
                     "wait 2000\n"
                     "dump\n"));
  ASSERT_EQ(out.size(), 2u);
  const auto& events = out[1]["events"];
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["kind"], "exit");
  EXPECT_EQ(events.back()["t"], 800);
}

}  // namespace
