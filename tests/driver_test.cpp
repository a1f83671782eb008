// The automation driver: each command's answer as one JSON line, errors that let the script
// go on, and the last log when the game ends by itself.

#include "runtime/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// A dump is written a node at a time, not as one JSON value: its text must still be what that
// value would print (keys sorted, the same numbers and escapes), and its hash that text's, in
// every state the tree can be in.
TEST(Driver, ADumpIsTheCompactTextOfItsTreeAndItsHashIsThatTextsHash) {
  auto compact = [](const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  testing_support::Game g;
  std::filesystem::create_directories(g.documents() / "gravok");
  std::ofstream(g.documents() / "gravok" / "level.txt") << "9";
  auto check = [&](const char* state, const std::string& path) {
    SCOPED_TRACE(state);
    const std::string out = g.script("dump " + path + "\n");
    ASSERT_FALSE(out.empty());
    const std::string line = out.substr(0, out.size() - 1);
    const nlohmann::json answer = nlohmann::json::parse(line);
    EXPECT_EQ(compact(answer), line);
    EXPECT_EQ(answer["hash"], rt::Driver::hashOf(compact(answer["tree"])));
    EXPECT_EQ(answer["hash"], rt::Driver::stateHash(*g.find(path)));
    EXPECT_EQ(answer["tree"]["name"], path.empty() ? g.runtime.root()->name : g.find(path)->name);
  };
  g.wait(250);
  check("the title's intro playing", "");
  auto* lc = g.enterLevel(5);
  ASSERT_NE(lc, nullptr);
  ASSERT_TRUE(g.tap("_level5/_medievalBanner"));
  g.wait(1600);
  check("level 5 in play: walkers walking, the turret's shot in flight", "");
  check("a subtree", "_level5/countdownTXT");
  auto* box = dynamic_cast<rt::TextField*>(g.find("_level5/countdownTXT"));
  ASSERT_NE(box, nullptr);
  box->text = "a \"quote\", a \\, a tab\t, a line\n, \x01, \xc3\xa9, and a broken \xff byte";
  check("a text to escape, and bytes that are not UTF-8", "");
}

// A point is two finite numbers, and anything after them is left; anything else is refused.
TEST(Driver, PointsAreTwoFiniteNumbers) {
  struct Case {
    const char* args;
    bool refused;
  };
  const Case cases[] = {
      {"400 250", false},  {"  400\t250.5 ", false},
      {"-3 1e2", false},   {"400 250 and more", false},
      {"", true},          {"400", true},
      {"x 250", true},     {"400,250", true},
      {"inf 250", true},   {"400 nan", true},
      {"1e999 250", true},
  };
  for (const Case& c : cases) {
    for (const char* cmd : {"pointer", "press", "release"}) {
      SCOPED_TRACE(std::string(cmd) + " " + c.args);
      testing_support::Game g;
      const auto out = lines(g.script(std::string(cmd) + " " + c.args + "\n"));
      EXPECT_EQ(out.size(), c.refused ? 1u : 0u);
      if (!out.empty()) {
        EXPECT_EQ(out[0]["error"], std::string(cmd) + " needs X Y");
      }
    }
  }
  // A press and release on the Play button, by its coordinates, opens the level select.
  testing_support::Game g;
  const rt::Rect b = g.find("_coperta/playbtn")->bounds();
  const std::string at = std::to_string(b.x + b.w / 2) + " " + std::to_string(b.y + b.h / 2);
  EXPECT_EQ(g.script("wait 1\npress " + at + "\nrelease " + at + "\nwait 3500\n"), "");
  ASSERT_NE(g.find("_selectLevel"), nullptr);
  EXPECT_EQ(g.find("_selectLevel")->alpha, 1);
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

// A wait the clock cannot hold is refused whole, with an error, and the script goes on at the
// time it had; any wait up to the limit is carried out, at once where nothing is scheduled.
TEST(Driver, WaitsThatTheClockCannotHoldAreRefused) {
  const rt::Ms limit = rt::Runtime::kClockLimit;
  struct Case {
    const char* label;
    std::string lines;
    std::vector<int> errorLines;
    rt::Ms clock;  // after the lines
  };
  const Case cases[] = {
      {"the largest signed 64-bit wait after a first one",
       "wait 1\nwait 9223372036854775807\nwait 100\n",
       {2},
       101},
      {"one past the limit", "wait 5\nwait " + std::to_string(limit - 4) + "\n", {2}, 5},
      {"up to the limit exactly, then nothing more",
       "wait 5\nwait " + std::to_string(limit - 5) + "\nwait 0\nwait 1\n",
       {4},
       limit},
      {"more digits than any number", "wait 123456789012345678901234567890\nwait 7\n", {1}, 7},
      {"negative", "wait -1\nwait 7\n", {1}, 7},
      {"a long wait on the title: nothing runs by itself", "wait 1000000000000\n", {}, 1000000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::Game g;
    std::vector<int> errors;
    for (const auto& line : lines(g.script(c.lines))) {
      EXPECT_TRUE(line.contains("error")) << line.dump();
      errors.push_back(line.value("line", 0));
    }
    EXPECT_EQ(errors, c.errorLines);
    EXPECT_EQ(g.runtime.now(), c.clock);
  }
  // The game goes on after a refused wait: Play opens the level-select screen as ever.
  testing_support::Game g;
  g.script("wait 1\nwait 9223372036854775807\ntap _coperta/playbtn\nwait 3500\n");
  auto* select = g.find("_selectLevel");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->alpha, 1);
}

}  // namespace
