// The application shell: start-up and the permission line, the title's buttons, the progress
// file, the level-select screen, the About screen and the title's swing-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "app/about.h"
#include "app/app.h"
#include "app/main.h"
#include "app/progress.h"
#include "app/projected_panel.h"
#include "level/level_controller.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Game;

// Starts from the harness defaults, so the permission status is the one option that differs
// between the games built with it.
rt::Options withPermission(rt::PermissionStatus s) {
  rt::Options o = Game::defaults();
  o.permission = s;
  return o;
}

// Points a game at a folder the test has prepared. The callers put the stored file there before
// they build the game, and the game reads it when Play is tapped.
rt::Options withDocuments(const fs::path& docs) {
  rt::Options o = Game::defaults();
  o.documents = docs;
  return o;
}

// The empty path names the root object, which here is the shell itself. The reference is good only
// as long as the Game it came from.
game::main& shell(Game& g) {
  return *g.as<game::main>("");
}

// Events of one kind (and, for sounds, one name) in a taken log.
int count(const nlohmann::json& events, const std::string& kind, const std::string& name = "") {
  // An empty name counts the whole kind. An event without a name reads as an empty string through
  // value(), so it can never match a name that was asked for.
  int n = 0;
  for (const auto& e : events)
    if (e["kind"] == kind && (name.empty() || e.value("name", "") == name)) ++n;
  return n;
}

// File events of one action ("write", "write-failed").
int actions(const nlohmann::json& events, const std::string& action) {
  // The whole action is compared, so "write" does not also count "write-failed".
  int n = 0;
  for (const auto& e : events)
    if (e["kind"] == "file" && e.value("action", "") == action) ++n;
  return n;
}

// Keeps the calls in log order, so a test compares the full sequence at once and an extra, missing
// or swapped call fails it.
std::vector<std::string> bannerCalls(const nlohmann::json& events) {
  std::vector<std::string> calls;
  for (const auto& e : events)
    if (e["kind"] == "banner") calls.push_back(e["call"]);
  return calls;
}

// Binary mode keeps line ends and NUL bytes as stored. A missing file gives an empty string just
// as an empty one does, so a test that cares about the difference must check for the file itself.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder is made first because a stream does not create it. The temporary stream closes at the
// end of its statement, so the text is in the file before the caller goes on.
void store(const fs::path& docs, const std::string& text) {
  fs::create_directories(docs / "gravok");
  std::ofstream(docs / "gravok" / "level.txt", std::ios::binary) << text;
}

// Exit answers to the press while Play and About answer to the full click, so each button must be
// asked about its own kind of tap.
bool titleArmed(Game& g) {
  return g.find("_coperta/playbtn")->armed(rt::TapKind::Click) &&
         g.find("_coperta/aboutbtn")->armed(rt::TapKind::Click) &&
         g.find("_coperta/exitbtn")->armed(rt::TapKind::Press);
}

// Not the opposite of titleArmed: with only some of the buttons armed both return false, so a
// half-armed title fails whichever of the two a test expects.
bool titleDisarmed(Game& g) {
  return !g.find("_coperta/playbtn")->armed(rt::TapKind::Click) &&
         !g.find("_coperta/aboutbtn")->armed(rt::TapKind::Click) &&
         !g.find("_coperta/exitbtn")->armed(rt::TapKind::Press);
}

// Points are numbered from 1, while the shell's _level and selectArrayLevelPoint count from 0:
// point 9 goes with index 8.
bool locked(Game& g, int k) {
  return g.find("_selectLevel/point" + std::to_string(k) + "/prohibit")->visible;
}

// Being unlocked and being armed are separate states. For the first 3500 ms after the screen
// opens, a point can show no lock and still not answer.
bool pointArmed(Game& g, int k) {
  return g.find("_selectLevel/point" + std::to_string(k))->armed(rt::TapKind::Click);
}

// ---- Start-up and the permission line

TEST(ShellStartup, StatusLineOnEveryPermissionPath) {
  using P = rt::PermissionStatus;
  // The answers are delivered in order. The line is the full text expected once the last of them
  // is in, and requests counts the prompts the game has made by then.
  struct Case {
    P atStart;
    std::vector<P> answers;
    std::string line;
    int requests;
  };
  // A first answer of Granted ends the asking, while Denied brings a second prompt. So Unknown
  // answered with Denied makes 2 requests, and its line already holds both parts before the second
  // answer comes.
  const Case cases[] = {
      {P::Granted, {}, "granted---PermissionStatus.GRANTED", 0},
      {P::Unknown, {}, "unknown---PermissionStatus.????", 1},
      {P::Denied, {}, "denied---PermissionStatus.????", 1},
      {P::Unknown, {P::Granted}, "unknown---PermissionStatus.????+++PermissionStatus.GRANTED", 1},
      {P::Denied, {P::Denied}, "denied---PermissionStatus.????+++PermissionStatus.????", 2},
      // The second prompt's answer, whatever it is, changes nothing.
      {P::Unknown, {P::Denied, P::Granted}, "unknown---PermissionStatus.????+++PermissionStatus.????", 2},
      {P::Denied, {P::Denied, P::Denied}, "denied---PermissionStatus.????+++PermissionStatus.????", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " after " + std::to_string(c.answers.size()) + " answers");
    // The status is fixed when the game is built, so each case needs a game of its own.
    Game g(withPermission(c.atStart));
    // The title is up and armed before any answer.
    EXPECT_TRUE(titleArmed(g));
    EXPECT_EQ(g.find("_coperta")->parent(), g.find(""));
    // No case has more answers than requests, so each delivery must be accepted.
    for (P a : c.answers) {
      g.wait(100);
      EXPECT_TRUE(g.runtime.permission().deliver(a));
    }
    EXPECT_EQ(shell(g).ggg->text, c.line);
    EXPECT_EQ(count(g.events(), "permission"), c.requests);
    // No request is left unanswered beyond the second prompt's.
    EXPECT_EQ(g.runtime.permission().pendingRequests(),
              c.requests - static_cast<int>(c.answers.size()) > 0 ? 1 : 0);
  }
}

TEST(ShellStartup, DisplayOrderSettingsAndStowedScreens) {
  // A plain game with the default options: what is checked before the wait is the state the
  // shell's start-up leaves, with no input given.
  Game g;
  game::main& m = shell(g);
  EXPECT_TRUE(m.musicBoolean);
  EXPECT_TRUE(m.soundFxBoolean);
  const auto& kids = m.children();
  // Turns an object into its place among the shell's children. A greater index stands further to
  // the front, so the comparisons below read from back to front.
  auto at = [&](const rt::DisplayObject* o) { return m.childIndex(o); };
  EXPECT_LT(at(m.ggg.get()), at(m._coperta.get()));
  EXPECT_LT(at(m._coperta.get()), at(m._about.get()));
  EXPECT_LT(at(m._about.get()), at(m._selectLevel.get()));
  EXPECT_EQ(kids.back().get(), m._selectLevel.get());
  // Both screens are children from the start and are only moved out of the way. Opening one sets y
  // back to 0, so -500 is how the tests tell that a screen is closed.
  EXPECT_EQ(m._about->y, -500);
  EXPECT_EQ(m._about->currentFrame(), 1);
  EXPECT_FALSE(m._about->isPlaying());
  EXPECT_EQ(m._selectLevel->y, -500);
  EXPECT_EQ(m._coperta->y, 0);
  // The title's intro plays once and rests at frame 60.
  EXPECT_TRUE(m._coperta->isPlaying());
  g.wait(3000);
  EXPECT_EQ(m._coperta->currentFrame(), 60);
  EXPECT_FALSE(m._coperta->isPlaying());
}

TEST(ShellStartup, BannerCreatedWithTheConfiguredUnitOrNotAtAll) {
  {
    rt::Options o = Game::defaults();
    o.bannerUnit = "unit-from-options";
    Game g(o);
    // Taking the log empties it, so the events are kept in a variable for the two looks at them:
    // the order of the calls, then the fields of the create call.
    auto events = g.events();
    EXPECT_EQ(bannerCalls(events), (std::vector<std::string>{"isSupported", "setLogging", "setProductionMode",
                                                             "setUnitId", "create"}));
    for (const auto& e : events)
      if (e["call"] == "create") {
        EXPECT_EQ(e["id"], "TopBanner");
        EXPECT_EQ(e["unit"], "unit-from-options");
      }
    g.tap("_coperta/playbtn");
    // The start-up calls were taken above, so this list holds just what the tap on Play caused.
    EXPECT_EQ(bannerCalls(g.events()), std::vector<std::string>{"hide"});
    // The points answer only from 3500 ms after Play. An earlier tap would start no level, and no
    // "show" would be logged.
    g.wait(3500);
    g.tap("_selectLevel/point1");
    EXPECT_EQ(bannerCalls(g.events()), std::vector<std::string>{"show"});
  }
  {
    rt::Options o = Game::defaults();
    // Without support the game asks once and makes no further banner call, neither at start-up nor
    // when screens change.
    o.adsSupported = false;
    Game g(o);
    EXPECT_EQ(bannerCalls(g.events()), std::vector<std::string>{"isSupported"});
    g.tap("_coperta/playbtn");
    g.wait(3500);
    g.tap("_selectLevel/point1");
    EXPECT_TRUE(bannerCalls(g.events()).empty());
    // The level must still start, or the empty list above would prove nothing about playing
    // without ads.
    EXPECT_NE(shell(g)._level[0], nullptr);
  }
}

// ---- Title buttons

TEST(ShellTitle, ExitEndsAfter800msAndBlocksEveryOtherMove) {
  // The delay and the blocking must not depend on the effects setting. Only the click sound does.
  for (bool fx : {true, false}) {
    SCOPED_TRACE(fx ? "effects on" : "effects off");
    Game g;
    shell(g).soundFxBoolean = fx;
    // Throws away the start-up events, so the counts below cover only what follows.
    g.events();
    g.wait(1000);
    ASSERT_TRUE(g.tap("_coperta/exitbtn"));
    EXPECT_TRUE(titleDisarmed(g));
    // The other two buttons are tapped 300 ms into the delay, and 300 + 499 + 1 makes 800. This
    // also shows that those taps do not move the moment of exit.
    g.wait(300);
    g.tap("_coperta/playbtn");
    g.tap("_coperta/aboutbtn");
    g.wait(499);
    EXPECT_FALSE(g.runtime.exitRequested());
    g.wait(1);
    EXPECT_TRUE(g.runtime.exitRequested());
    auto events = g.events();
    // With effects on, the one click belongs to Exit itself. A second would mean that Play or
    // About had answered too.
    EXPECT_EQ(count(events, "sound", "clickSound"), fx ? 1 : 0);
    EXPECT_EQ(count(events, "exit"), 1);
    EXPECT_EQ(shell(g)._selectLevel->y, -500);
    EXPECT_EQ(shell(g)._about->y, -500);
    EXPECT_EQ(shell(g)._about->currentFrame(), 1);
  }
}

TEST(ShellTitle, ArmingTwiceStillRunsEachHandlerOnce) {
  Game g;
  game::main& m = shell(g);
  // The title is already armed at start-up, so these are the second and third arming. If handlers
  // piled up, the tap below would click three times.
  m.armTitleButtons();
  m.armTitleButtons();
  g.events();
  g.tap("_coperta/playbtn");
  EXPECT_EQ(count(g.events(), "sound", "clickSound"), 1);
  EXPECT_TRUE(titleDisarmed(g));
  // Disarming what is not armed does nothing; arming again restores exactly one handler each.
  m.disarmTitleButtons();
  // The title is disarmed at this point, so the first call does the arming and the second must add
  // nothing.
  m.armTitleButtons();
  m.armTitleButtons();
  EXPECT_TRUE(titleArmed(g));
  // Called directly instead of through a tap, it must still play its click once and disarm the
  // title.
  m.exitApp();
  EXPECT_EQ(count(g.events(), "sound", "clickSound"), 1);
  EXPECT_TRUE(titleDisarmed(g));
}

// ---- Progress file

TEST(ShellProgress, FirstRunCreatesOneAndUnlocksLevelOneAfter3500ms) {
  Game g;
  // Reading and creating the file happen within the tap, so the checks that follow need no wait.
  g.tap("_coperta/playbtn");
  const fs::path file = g.documents() / "gravok" / "level.txt";
  // Has to be an ASSERT on the file itself, because slurp would return an empty string for a
  // missing one.
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(slurp(file), "1");
  EXPECT_EQ(shell(g).str, "1");
  EXPECT_FALSE(locked(g, 1));
  for (int k = 2; k <= 9; ++k) EXPECT_TRUE(locked(g, k)) << k;
  ASSERT_EQ(shell(g).selectArrayLevelPoint.size(), 9u);
  EXPECT_EQ(shell(g).selectArrayLevelPoint[0]->name, "point1");
  EXPECT_EQ(shell(g).selectArrayLevelPoint[8]->name, "point9");

  // One millisecond short of the 3500. The tap on the unlocked point 1 must then be ignored and
  // make no sound.
  g.wait(3499);
  g.events();
  g.tap("_selectLevel/point1");
  EXPECT_EQ(shell(g)._level[0], nullptr);
  EXPECT_EQ(count(g.events(), "sound"), 0);
  g.wait(1);
  // At 3500 ms the unlocked point answers but the locked one stays dead, without even a click.
  // Point 2 is tried first, since choosing a level disarms the points.
  g.tap("_selectLevel/point2");
  EXPECT_EQ(shell(g)._level[1], nullptr);
  EXPECT_EQ(count(g.events(), "sound"), 0);
  g.tap("_selectLevel/point1");
  ASSERT_NE(shell(g)._level[0], nullptr);
  EXPECT_EQ(shell(g)._level[0]->className(), "level1");
}

TEST(ShellProgress, NineUnlocksEveryPoint) {
  fs::path docs = testing_support::freshDir("nine");
  store(docs, "9");
  Game g(withDocuments(docs));
  g.tap("_coperta/playbtn");
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(locked(g, k)) << k;
  // The locks are gone as soon as the screen opens, yet no point answers until the wait is over.
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(pointArmed(g, k)) << k;
  g.wait(3500);
  for (int k = 1; k <= 9; ++k) EXPECT_TRUE(pointArmed(g, k)) << k;
  // A tap on the point's inner parts still names the point.
  rt::DisplayObject* lock = g.find("_selectLevel/point9/prohibit");
  // Point 9 is unlocked, so its lock is hidden, but the lock's bounds still give a spot within the
  // point. The pointer goes there by coordinates, 5 units in from the corner.
  rt::Rect b = lock->bounds();
  g.runtime.pointerDown(b.x + 5, b.y + 5);
  g.runtime.pointerUp(b.x + 5, b.y + 5);
  ASSERT_NE(shell(g)._level[8], nullptr);
  EXPECT_EQ(shell(g)._level[8]->className(), "level9");
  // Choosing a level disarms the whole row, so a second tap cannot start another one.
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(pointArmed(g, k)) << k;
}

TEST(ShellProgress, WriterKeepsTheGreaterCount) {
  struct Case {
    const char* stored;  // nullptr: no file
    int unlockValue;
    const char* after;
    bool writes;
  };
  // The file is left alone only when the stored count is greater than the new one: 7 against 4
  // stays, while 7 against 7 is written again. Text that is no number loses to the new count, so
  // "abc" becomes 3.
  const Case cases[] = {
      {nullptr, 2, "2", true},                        // winning level 1 on a fresh install
      {"1", 2, "2", true},     {"7", 4, "7", false},  // level 3 again
      {"7", 7, "7", true},                            // level 6
      {"7", 8, "8", true},                            // level 7
      {"8", 9, "9", true},     {"9", 9, "9", true},   // level 9 never goes past 9
      {"10", 9, "10", false},  {"abc", 3, "3", true}, {"", 2, "2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " <- " + std::to_string(c.unlockValue));
    fs::path docs = testing_support::freshDir("writer");
    if (c.stored) store(docs, c.stored);
    // The writer runs here on real files but without a game, so the log holds nothing except what
    // the writer itself does.
    rt::Ms clock = 0;
    rt::EventLog log(clock);
    platform::PosixFiles storage;
    rt::Files files(docs, log, storage);
    game::writeProgress(files, c.unlockValue);
    EXPECT_EQ(slurp(docs / "gravok" / "level.txt"), c.after);
    // One event for a write and none for a skipped one. A failed write would also log an event,
    // which is why the content is checked as well.
    EXPECT_EQ(count(log.take(), "file"), c.writes ? 1 : 0);
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(docs / "gravok")) ++entries;
    EXPECT_EQ(entries, 1);
  }
}

TEST(ShellProgress, StoredTextsThatAreNotAPlainCount) {
  enum class Kind { Text, Directory, FolderIsAFile };
  // The stored text is expected back in str exactly as read, spaces and line end included. Only
  // the number of unlocked points comes from understanding it as a count.
  struct Case {
    const char* label;
    Kind kind;
    std::string text;
    std::string str;  // what the shell holds after reading
    int unlocked;
  };
  // Whatever is stored, from 1 to 9 points end up unlocked. Surrounding spaces, a line end and a
  // byte-order mark are ignored, but "4x" is no number and gives 1. A fraction counts upwards: 2.5
  // unlocks points 1 to 3.
  const Case cases[] = {
      {"empty", Kind::Text, "", "", 1},
      {"letters", Kind::Text, "abc", "abc", 1},
      {"zero", Kind::Text, "0", "0", 1},
      {"negative", Kind::Text, "-3", "-3", 1},
      {"ten", Kind::Text, "10", "10", 9},
      {"30 digits", Kind::Text, std::string(30, '7'), std::string(30, '7'), 9},
      {"spaces", Kind::Text, " 5 ", " 5 ", 5},
      {"line end", Kind::Text, "5\n", "5\n", 5},
      {"byte-order mark", Kind::Text,
       "\xEF\xBB\xBF"
       "5",
       "\xEF\xBB\xBF"
       "5",
       5},
      {"binary", Kind::Text, std::string("\x00\xFF\x13\x80", 4), std::string("\x00\xFF\x13\x80", 4), 1},
      {"number then junk", Kind::Text, "4x", "4x", 1},
      {"fraction", Kind::Text, "2.5", "2.5", 3},
      {"directory in its place", Kind::Directory, "", "1", 1},
      {"folder cannot be made", Kind::FolderIsAFile, "", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::path docs = testing_support::freshDir("bad");
    fs::path file = docs / "gravok" / "level.txt";
    switch (c.kind) {
      case Kind::Text:
        store(docs, c.text);
        break;
      case Kind::Directory:
        // Makes a folder named level.txt. The game takes it as something already there: it falls
        // back to "1" and logs no failed write.
        fs::create_directories(file);
        break;
      case Kind::FolderIsAFile:
        // A plain file holding the folder's name keeps the folder from being made, so creating
        // level.txt must fail and be logged.
        std::ofstream(docs / "gravok") << "not a folder";
        break;
    }
    Game g(withDocuments(docs));
    g.events();
    g.tap("_coperta/playbtn");
    EXPECT_EQ(shell(g).str, c.str);
    // Locks and arming have to agree: a point without a lock answers after the wait, and one with
    // a lock does not.
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(locked(g, k), k > c.unlocked) << k;
    g.wait(3500);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(pointArmed(g, k), k <= c.unlocked) << k;
    // A file that was found is never rewritten by reading it; a file that could not be made
    // is told as a failed write.
    const nlohmann::json events = g.events();
    EXPECT_EQ(actions(events, "write"), 0);
    EXPECT_EQ(actions(events, "write-failed"), c.kind == Kind::FolderIsAFile ? 1 : 0);
    // Only this kind has a readable file at that path whose bytes can be compared.
    if (c.kind == Kind::Text) {
      EXPECT_EQ(slurp(file), c.text);
    }
  }
}

TEST(ShellProgress, FailedWriteLeavesTheOldCount) {
  fs::path docs = testing_support::freshDir("midway");
  store(docs, "4");
  // The new count cannot be staged beside the file: the write gives up before touching it.
  fs::create_directories(docs / "gravok" / "level.txt.tmp");
  rt::Ms clock = 0;
  rt::EventLog log(clock);
  platform::PosixFiles storage;
  rt::Files files(docs, log, storage);
  EXPECT_FALSE(game::writeProgress(files, 6));
  EXPECT_EQ(slurp(docs / "gravok" / "level.txt"), "4");
  const nlohmann::json events = log.take();
  EXPECT_EQ(actions(events, "write"), 0);
  EXPECT_EQ(actions(events, "write-failed"), 1);
  // With the obstacle gone the same call succeeds, which shows that the folder alone caused the
  // failure and that a failed write does not stop a later one.
  fs::remove(docs / "gravok" / "level.txt.tmp");
  EXPECT_TRUE(game::writeProgress(files, 6));
  EXPECT_EQ(slurp(docs / "gravok" / "level.txt"), "6");
}

// ---- Level-select screen

TEST(ShellSelect, BackThenPlayWithinTheFadeOpensNormally) {
  fs::path docs = testing_support::freshDir("backplay");
  store(docs, "3");
  // Times from the first Play: Back at 100 ms, Play again at 1000, a look at 3500 when the first
  // opening's points would have been armed, and another at 4500, which is 3500 after the second
  // opening.
  Game g(withDocuments(docs));
  game::main& m = shell(g);
  g.tap("_coperta/playbtn");
  g.wait(100);
  // Back answers soon after the screen opens, unlike the points, which wait for the 3500 ms.
  ASSERT_TRUE(g.tap("_selectLevel/__backToMenu"));
  EXPECT_TRUE(titleArmed(g));
  EXPECT_FALSE(g.find("_selectLevel/__backToMenu")->armed(rt::TapKind::Click));
  g.wait(900);
  // The fading screen lets the tap through to the title's Play beneath it.
  ASSERT_TRUE(g.tap("_coperta/playbtn"));
  // The second opening puts the screen back in place and starts its fade-in from zero, whatever
  // the fade-out had reached.
  EXPECT_EQ(m._selectLevel->y, 0);
  EXPECT_EQ(m._selectLevel->alpha, 0);
  // The first opening's arming was dropped by Back: nothing answers at its 3500 ms.
  g.wait(2500);
  EXPECT_FALSE(pointArmed(g, 1));
  g.wait(1000);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(pointArmed(g, k), k <= 3) << k;
  // The replaced fade-out never stowed the screen.
  g.wait(5000);
  // The first fade-out would have ended at 3100 ms and moved the screen to -500. Being still at 0
  // this long after shows that it was dropped.
  EXPECT_EQ(m._selectLevel->y, 0);
  EXPECT_DOUBLE_EQ(m._selectLevel->alpha, 1);
  EXPECT_DOUBLE_EQ(m._coperta->alpha, 0);
}

TEST(ShellSelect, BackStowsTheScreenAndShowsTheTitle) {
  Game g;
  game::main& m = shell(g);
  g.tap("_coperta/playbtn");
  g.wait(3500);
  g.events();
  g.tap("_selectLevel/__backToMenu");
  EXPECT_EQ(count(g.events(), "sound", "clickSound"), 1);
  // The points stop answering at the tap, not at the end of the fade.
  EXPECT_FALSE(pointArmed(g, 1));
  // The screen stays in place for the whole 3000 ms fade and is moved away only on the last
  // millisecond, or it would vanish before it had faded.
  g.wait(2999);
  EXPECT_EQ(m._selectLevel->y, 0);
  g.wait(1);
  EXPECT_EQ(m._selectLevel->y, -500);
  EXPECT_DOUBLE_EQ(m._coperta->alpha, 1);
  // Back to the title: Play works again and the screen opens anew.
  ASSERT_TRUE(g.tap("_coperta/playbtn"));
  EXPECT_EQ(m._selectLevel->y, 0);
}

TEST(ShellSelect, PlayLevelAddsTheLevelOnTopAndFadesItIn) {
  fs::path docs = testing_support::freshDir("play");
  store(docs, "2");
  Game g(withDocuments(docs));
  game::main& m = shell(g);
  // Effects are turned off so that the count below can show the tap on a point obeying the
  // setting.
  m.soundFxBoolean = false;
  g.tap("_coperta/playbtn");
  g.wait(3500);
  g.events();
  g.tap("_selectLevel/point2");
  auto level = m._level[1];
  ASSERT_NE(level, nullptr);
  // The new level has to be the last child, in front of the other screens, while it fades in from
  // zero.
  EXPECT_EQ(m.children().back(), level);
  EXPECT_EQ(level->alpha, 0);
  EXPECT_EQ(count(g.events(), "sound", "clickSound"), 0);
  EXPECT_FALSE(pointArmed(g, 1));
  // Only the points are disarmed by the choice. The Back button is still armed just after it.
  EXPECT_TRUE(g.find("_selectLevel/__backToMenu")->armed(rt::TapKind::Click));
  g.wait(3000);
  EXPECT_DOUBLE_EQ(level->alpha, 1);
  // The screen is moved away once the level has faded in and covers it.
  EXPECT_EQ(m._selectLevel->y, -500);
  EXPECT_EQ(g.find("_level2"), level.get());
}

// The art of a frame as the renderer receives it: every picture, and the title panel's mesh.
struct ArtRecorder : rt::Renderer {
  // The opacity is not kept, so a picture drawn fully transparent is recorded as well. Only the
  // name and the place are compared.
  struct Picture {
    std::string image;
    rt::Rect dest;
  };
  void drawImage(const std::string& image, const rt::Rect& dest, double) override {
    pictures.push_back({image, dest});
  }
  // Text and filled areas must be overridden but play no part in these tests.
  void drawText(const rt::TextDraw&) override {}
  void fillRect(const rt::Rect&, rt::Color, double) override {}
  void drawMesh(const std::string& image, double w, double h, const std::vector<rt::MeshVertex>& v,
                const std::vector<int>& idx, double) override {
    // Meshes of other pictures are passed over. The count tells how many title panels came, and
    // the other fields hold the last one.
    if (image != "title_panel") return;
    ++meshes;
    pixelW = w;
    pixelH = h;
    vertices = v;
    indices = idx;
  }
  // The pictures drawn wholly inside `area`, by name.
  std::multiset<std::string> inside(const rt::Rect& area) const {
    // A multiset, so a picture drawn twice is seen twice. One that touches the edge counts as
    // inside, and one that sticks out is left out altogether.
    std::multiset<std::string> names;
    for (const Picture& p : pictures)
      if (p.dest.x >= area.x && p.dest.y >= area.y && p.dest.right() <= area.right() &&
          p.dest.bottom() <= area.bottom())
        names.insert(p.image);
    return names;
  }
  // Nothing is cleared between frames, so a test that looks at one frame needs a new recorder for
  // it.
  std::vector<Picture> pictures;
  int meshes = 0;
  double pixelW = 0, pixelH = 0;
  std::vector<rt::MeshVertex> vertices;
  std::vector<int> indices;
};

TEST(ShellSelect, ALevelsBiggestPicturesAreMadeAheadWhereItsFirstFrameDrawsThem) {
  // The level select, standing still, has the pictures made that any level shows from its
  // first frame, the same art at the same place and size; the title does not.
  Game g;
  // Remembers each picture it was asked to make and says it holds those, going by name alone
  // whatever the place or size.
  struct Making : ArtRecorder {
    std::vector<Picture> made;
    std::set<std::string> held;
    void prepareImage(const std::string& image, const rt::Rect& dest) override {
      made.push_back({image, dest});
      held.insert(image);
    }
    bool keepImage(const std::string& image, const rt::Rect&) override { return held.count(image) > 0; }
  } r;
  auto makeAll = [&] {
    // Only the list of this round is cleared. The held names stay, so a picture from an earlier
    // round still counts as held in the next.
    r.made.clear();
    while (g.runtime.makeReady(r)) {
    }
  };
  // Returns the places in the order met, so the size tells how often a picture was made or drawn.
  auto named = [](const std::vector<ArtRecorder::Picture>& in, const std::string& image) {
    std::vector<rt::Rect> found;
    for (const auto& p : in)
      if (p.image == image) found.push_back(p.dest);
    return found;
  };
  const char* opening[] = {"trees_hud", "banner_scroll"};
  // By now the title's intro has ended, so the first round runs with the title at rest.
  g.wait(3000);
  makeAll();
  for (const char* image : opening)
    EXPECT_TRUE(named(r.made, image).empty()) << image << " made on the title";
  g.tap("_coperta/playbtn");
  // The second round runs only after the level select has finished opening, as the pictures are to
  // be made while it stands still.
  g.wait(3500);
  makeAll();
  g.tap("_selectLevel/point1");
  g.wait(3000);
  g.runtime.renderWhole(r);
  for (const char* image : opening) {
    SCOPED_TRACE(image);
    const std::vector<rt::Rect> made = named(r.made, image), drawn = named(r.pictures, image);
    // Exactly one of each, checked by ASSERT because the lines below read the first element.
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_DOUBLE_EQ(made[0].x, drawn[0].x);
    EXPECT_DOUBLE_EQ(made[0].y, drawn[0].y);
    EXPECT_DOUBLE_EQ(made[0].w, drawn[0].w);
    EXPECT_DOUBLE_EQ(made[0].h, drawn[0].h);
  }
}

// ---- About screen

void openAbout(Game& g) {
  // A failed ASSERT leaves only this helper and the calling test carries on, so later failures in
  // that test may come from the screen never having opened.
  ASSERT_TRUE(g.tap("_coperta/aboutbtn"));
  g.wait(1000);
  ASSERT_EQ(shell(g)._about->currentFrame(), game::aboutMC::kOpenFrame);
}

// Visible children of a switch, in the order musicPNG, soundFxPNG, xx, wi.
std::array<bool, 4> switchState(Game& g, const std::string& sw) {
  // Reads the visible flag of each child and not what is drawn. The frame-by-frame test below
  // checks the drawing itself.
  std::array<bool, 4> s{};
  const char* names[] = {"musicPNG", "soundFxPNG", "xx", "wi"};
  for (int i = 0; i < 4; ++i) s[i] = g.find("_about/" + sw + "/" + names[i])->visible;
  return s;
}

TEST(ShellAbout, ExplosionsFollowTheEffectsSetting) {
  for (bool fx : {true, false}) {
    SCOPED_TRACE(fx ? "effects on" : "effects off");
    Game g;
    // Set before the screen opens, because the explosions are played during the opening.
    shell(g).soundFxBoolean = fx;
    g.events();
    openAbout(g);
    auto events = g.events();
    EXPECT_EQ(count(events, "sound", "explodeSound"), fx ? 5 : 0);
    EXPECT_EQ(count(events, "sound", "clickSound"), 0);  // opening the screen makes no click
    EXPECT_FALSE(shell(g)._about->isPlaying());
    // The screen is in place while the title behind it stays fully opaque. It is the disarming
    // that keeps the title's buttons quiet.
    EXPECT_EQ(shell(g)._about->y, 0);
    EXPECT_DOUBLE_EQ(shell(g)._coperta->alpha, 1);
    EXPECT_TRUE(titleDisarmed(g));
    // A second visit replays its track.
    g.tap("_about/back");
    // Lets the 2000 ms fade-out finish, so that the second visit starts from a stowed screen.
    g.wait(2000);
    g.events();
    openAbout(g);
    EXPECT_EQ(count(g.events(), "sound", "explodeSound"), fx ? 5 : 0);
  }
}

TEST(ShellAbout, SwitchesFlipTheSettingsWithTheirClickRules) {
  Game g;
  game::main& m = shell(g);
  openAbout(g);
  using S = std::array<bool, 4>;
  // The first two places are the icon and do not change with the setting. The third is true when
  // the setting is off and the fourth when it is on, so exactly one of those two shows.
  EXPECT_EQ(switchState(g, "musicBtn"), (S{true, false, false, true}));
  EXPECT_EQ(switchState(g, "soundFx"), (S{false, true, false, true}));
  // Clears out the sounds of the opening, so each step counts only its own click.
  g.events();
  struct Step {
    const char* tap;
    bool music, fx;
    int clicks;
  };
  // The steps run on one game, each from the state the last one left, so their order matters. A
  // click is heard exactly when effects are on after the tap.
  const Step steps[] = {
      {"musicBtn", false, true, 1},  // music off, click heard
      {"soundFx", false, false, 0},  // effects off: silent
      {"musicBtn", true, false, 0},  // no click without effects
      {"soundFx", true, true, 1},    // effects on: the click confirms it
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tap);
    ASSERT_TRUE(g.tap(std::string("_about/") + s.tap));
    EXPECT_EQ(m.musicBoolean, s.music);
    EXPECT_EQ(m.soundFxBoolean, s.fx);
    EXPECT_EQ(count(g.events(), "sound", "clickSound"), s.clicks);
    EXPECT_EQ(switchState(g, "musicBtn"), (S{true, false, !s.music, s.music}));
    EXPECT_EQ(switchState(g, "soundFx"), (S{false, true, !s.fx, s.fx}));
  }
  // Left with music off: a second visit shows it so.
  g.tap("_about/musicBtn");
  EXPECT_FALSE(m.musicBoolean);
  g.tap("_about/back");
  g.wait(2000);
  openAbout(g);
  EXPECT_EQ(switchState(g, "musicBtn"), (S{true, false, true, false}));
  EXPECT_EQ(switchState(g, "soundFx"), (S{false, true, false, true}));
}

TEST(ShellAbout, EachSwitchShowsOneStateOnEveryFrameOfTheOpening) {
  // What is drawn, frame by frame from the first the switches stand on to the open screen, on
  // a first visit and on a second after both settings were flipped.
  Game g;
  game::main& m = shell(g);
  // The complete set expected in a switch: background, its own icon and one mark. Both marks at
  // once, none, or the other switch's icon would make the sets differ.
  auto state = [](const char* icon, bool on) {
    return std::multiset<std::string>{"switch_bg", icon, on ? "mark_on" : "mark_off"};
  };
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    ASSERT_TRUE(g.tap("_coperta/aboutbtn"));
    std::set<int> frames;
    // Steps of 1 ms so that no frame is jumped over. The limit of 1500 ends the loop if the track
    // never reaches the open frame.
    for (int ms = 0; ms < 1500; ++ms) {
      const int frame = m._about->currentFrame();
      // insert reports true only the first time a number is seen, so each frame is rendered once
      // however many milliseconds it lasts.
      if (frames.insert(frame).second) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ArtRecorder r;
        g.runtime.render(r);
        EXPECT_EQ(r.inside(g.find("_about/musicBtn")->bounds()), state("icon_music", m.musicBoolean));
        EXPECT_EQ(r.inside(g.find("_about/soundFx")->bounds()), state("icon_speaker", m.soundFxBoolean));
      }
      if (frame == game::aboutMC::kOpenFrame) break;
      g.wait(1);
    }
    // The tap itself moves the track to frame 2, so frame 1 is never seen: 2 to 30 makes 29.
    EXPECT_EQ(frames.size(), 29u);  // frames 2 to 30, each seen
    // Both settings are flipped before leaving, so the second visit expects the off marks where
    // the first had the on marks.
    g.tap("_about/musicBtn");
    g.tap("_about/soundFx");
    g.tap("_about/back");
    g.wait(2000);
  }
}

TEST(ShellAbout, BackFadesOutStowsDeepAndArmsTheTitleAtOnce) {
  Game g;
  game::main& m = shell(g);
  openAbout(g);
  g.events();
  ASSERT_TRUE(g.tap("_about/back"));
  EXPECT_EQ(count(g.events(), "sound", "clickSound"), 1);
  // The title answers from the moment of the tap while the screen's own three controls stop,
  // although the screen stays in view for 2000 ms more.
  EXPECT_TRUE(titleArmed(g));
  EXPECT_FALSE(g.find("_about/back")->armed(rt::TapKind::Click));
  EXPECT_FALSE(g.find("_about/musicBtn")->armed(rt::TapKind::Click));
  EXPECT_FALSE(g.find("_about/soundFx")->armed(rt::TapKind::Click));
  // The fading screen takes a tap on the title's About button: the screen is not reopened.
  g.wait(1000);
  g.tap("_coperta/aboutbtn");
  g.tap("_about/musicBtn");
  EXPECT_TRUE(m.musicBoolean);
  EXPECT_FALSE(m._about->isPlaying());
  // 1000 + 999 + 1 makes the 2000 ms of the fade. The screen must hold its place until the last of
  // them.
  g.wait(999);
  EXPECT_EQ(m._about->y, 0);
  g.wait(1);
  // Deeper than the -500 it had at start-up, so code that tests for a closed screen cannot rely on
  // a single value.
  EXPECT_EQ(m._about->y, -900);
  EXPECT_EQ(m._about->alpha, 0);
  EXPECT_EQ(m._about->currentFrame(), 30);
  EXPECT_EQ(count(g.events(), "sound", "explodeSound"), 0);
  // From the title the screen opens again in full.
  g.tap("_coperta/aboutbtn");
  // No wait is needed: the tap itself restores the place and the opacity and starts the track,
  // undoing what the fade-out left.
  EXPECT_EQ(m._about->y, 0);
  EXPECT_EQ(m._about->alpha, 1);
  EXPECT_TRUE(m._about->isPlaying());
}

TEST(ShellAbout, OpeningDuringTheFadeOutIsNotStowedByIt) {
  Game g;
  game::main& m = shell(g);
  openAbout(g);
  g.tap("_about/back");
  g.wait(500);
  m.about();  // as a tap on the title's button would, had it reached it
  // The old fade-out had 1500 ms left when the screen was reopened. Looking after 3000 goes well
  // past its end, so a fade still running would have hidden the screen and moved it to -900.
  g.wait(3000);
  EXPECT_EQ(m._about->y, 0);
  EXPECT_DOUBLE_EQ(m._about->alpha, 1);
  EXPECT_EQ(m._about->currentFrame(), 30);
}

// ---- The title's swing-in

// An independent model of the view: rotation matrices applied to the pivot-relative point, in
// the order x, then y, then z, and a pinhole viewer at the focal length that makes the 800-pixel
// stage span the field of view.
using Mat = std::array<std::array<double, 3>, 3>;

Mat mul(const Mat& a, const Mat& b) {
  // Has to start from zeros, since the loops only add to it. The product applies b first and then
  // a.
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

std::array<double, 2> expectedCorner(double lx, double ly, double rx, double ry, double rz, double dy) {
  // Angles come in degrees and are turned into radians by this factor.
  const double d = std::numbers::pi / 180;
  const Mat mx{
      {{1, 0, 0}, {0, std::cos(rx * d), -std::sin(rx * d)}, {0, std::sin(rx * d), std::cos(rx * d)}}};
  const Mat my{
      {{std::cos(ry * d), 0, std::sin(ry * d)}, {0, 1, 0}, {-std::sin(ry * d), 0, std::cos(ry * d)}}};
  const Mat mz{
      {{std::cos(rz * d), -std::sin(rz * d), 0}, {std::sin(rz * d), std::cos(rz * d), 0}, {0, 0, 1}}};
  // The matrix nearest the point acts first, so this reads from right to left: x, y, z. Another
  // order gives other corners as soon as two angles are not zero.
  const Mat m = mul(mz, mul(my, mx));
  const std::array<double, 3> pivot{128.05, 320.2, -17.55};
  // The picture lies at depth 0 and the pivot at -17.55, so each corner is 17.55 away from the
  // pivot in depth and swings even at the pivot's own x and y.
  const std::array<double, 3> rel{lx - pivot[0], ly - pivot[1], 0 - pivot[2]};
  std::array<double, 3> p{};
  for (int i = 0; i < 3; ++i) p[i] = pivot[i] + m[i][0] * rel[0] + m[i][1] * rel[1] + m[i][2] * rel[2];
  // Panel at (328, 481.7, 0) on the stage.
  const double X = 328 + p[0], Y = 481.7 + p[1] + dy, Z = p[2];
  // Half of the 800 pixels over the tangent of half the angle, about 461.
  const double focal = 400 / std::tan(81.890583 / 2 * d);
  const double cx = 240, cy = 400;
  // Depth 0 leaves a point where it is. A greater Z pulls it towards the centre: at Z equal to the
  // focal length it is half as far away.
  return {cx + (X - cx) * focal / (focal + Z), cy + (Y - cy) * focal / (focal + Z)};
}

TEST(ShellSwingIn, PosesProjectToTheExpectedCorners) {
  // The picture fills (-100, -440) .. (260, -200) of the panel.
  const std::array<std::array<double, 2>, 4> local{{{-100, -440}, {260, -440}, {260, -200}, {-100, -200}}};
  struct Case {
    int frame;
    double rx, ry, rz, dy;
  };
  // The pose holds until frame 40 and then runs evenly to zero at frame 60. Frame 50 has half of
  // each angle and dy 0.5; frame 59 has a twentieth of the angles, -71 / 20 = -3.55, and dy 0.95.
  // After 60 nothing changes.
  const Case cases[] = {
      {1, -71, 15.754, 1.92108, 0},
      {40, -71, 15.754, 1.92108, 0},
      {50, -35.5, 7.877, 0.96054, 0.5},
      {59, -3.55, 0.7877, 0.096054, 0.95},
      {60, 0, 0, 0, 1},
      {75, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    Game g;
    game::main& m = shell(g);
    const game::ProjectedPanel* panel = m.titlePanel();
    ASSERT_NE(panel, nullptr);
    m._coperta->gotoAndStop(c.frame);
    // The pose is asked for by frame number here, apart from the clip. The render below then shows
    // that the clip at that frame draws the same pose.
    auto corners = panel->corners(game::ProjectedPanel::poseAtFrame(c.frame), 328, 481.7);
    for (int i = 0; i < 4; ++i) {
      auto e = expectedCorner(local[i][0], local[i][1], c.rx, c.ry, c.rz, c.dy);
      EXPECT_NEAR(corners[i][0], e[0], 1e-3) << "corner " << i;
      EXPECT_NEAR(corners[i][1], e[1], 1e-3) << "corner " << i;
    }
    ArtRecorder r;
    g.runtime.render(r);
    // In the cases above the three angles reach zero together, so one of them is enough to tell
    // the flat poses.
    if (c.rx == 0) {
      // Flat, what reaches the renderer is the picture itself, between those corners.
      EXPECT_EQ(r.meshes, 0);
      const auto panels = std::count_if(r.pictures.begin(), r.pictures.end(), [&](const auto& p) {
        return p.image == "title_panel" && std::abs(p.dest.x - corners[0][0]) < 1e-9 &&
               std::abs(p.dest.y - corners[0][1]) < 1e-9 && std::abs(p.dest.right() - corners[2][0]) < 1e-9 &&
               std::abs(p.dest.bottom() - corners[2][1]) < 1e-9;
      });
      EXPECT_EQ(panels, 1);
      // A flat pose sends no mesh, so the checks below do not apply to it.
      continue;
    }
    // Turned, a 13 x 13 grid whose outer vertices are those corners.
    ASSERT_EQ(r.meshes, 1);
    // The picture's own size, the same as its extent in the panel: 260 + 100 by 440 - 200.
    EXPECT_EQ(r.pixelW, 360);
    EXPECT_EQ(r.pixelH, 240);
    // 13 x 13 vertices make 169. They enclose 12 x 12 cells of two triangles with three indices
    // each, 864 in all.
    ASSERT_EQ(r.vertices.size(), 169u);
    EXPECT_EQ(r.indices.size(), 12u * 12u * 6u);
    for (const auto& v : r.vertices) {
      EXPECT_GE(v.u, 0);
      EXPECT_LE(v.u, 1);
      EXPECT_GE(v.v, 0);
      EXPECT_LE(v.v, 1);
    }
    // Vertices run row by row, 13 to a row, so the last row starts at 12 x 13 = 156. 168 stands
    // before 156 to follow the corner order used above.
    const std::size_t cornerIdx[] = {0, 12, 168, 156};
    for (int i = 0; i < 4; ++i) {
      auto e = expectedCorner(local[i][0], local[i][1], c.rx, c.ry, c.rz, c.dy);
      EXPECT_NEAR(r.vertices[cornerIdx[i]].x, e[0], 1e-2) << "corner " << i;
      EXPECT_NEAR(r.vertices[cornerIdx[i]].y, e[1], 1e-2) << "corner " << i;
    }
  }
}

TEST(ShellSwingIn, FlatAtTheEndOfTheIntro) {
  Game g;
  g.wait(3000);
  EXPECT_EQ(shell(g)._coperta->currentFrame(), 60);
  rt::Rect b = shell(g).titlePanel()->bounds();
  // The panel's place plus the picture's offset: 328 - 100 = 228, and 481.7 - 440 + 1 = 42.7,
  // where the 1 is the shift reached at frame 60.
  EXPECT_NEAR(b.x, 228, 1e-9);
  EXPECT_NEAR(b.y, 42.7, 1e-9);
  EXPECT_NEAR(b.w, 360, 1e-9);
  EXPECT_NEAR(b.h, 240, 1e-9);
}

}  // namespace

TEST(Sounds, EverySoundThatShipsIsCheckedAtStartUp) {
  // A sound added to the game but not to the list would be found damaged only when it plays.
  std::set<std::string> shipped, checked(game::kSounds.begin(), game::kSounds.end());
  // Looks only at the folder itself, not at folders within it. The name without its extension is
  // compared, so a sound present as both .wav and .ogg counts once.
  for (const auto& e : std::filesystem::directory_iterator(GRAVOK_TEST_ASSETS "/sounds"))
    if (e.path().extension() == ".wav" || e.path().extension() == ".ogg")
      shipped.insert(e.path().stem().string());
  EXPECT_EQ(shipped, checked);
}
