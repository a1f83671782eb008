// Scheduling that runs every frame without allocating must keep its rules: a restarted timer
// fires once at its new time, a tween goes to the last value given for a property, frame
// scripts run from a snapshot however many there are, and frame callbacks survive the list
// changing under them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/timer.h"

namespace {

const rt::AssetLibrary& fixtureAssets() {
  static const rt::AssetLibrary lib(GRAVOK_TEST_FIXTURES "/assets");
  return lib;
}

struct Scheduling : ::testing::Test {
  rt::NullAudio audio;
  rt::NullFiles files;
  rt::Runtime rt{fixtureAssets(), rt::Options{}, audio, files};
  std::shared_ptr<rt::DisplayObject> root = std::make_shared<rt::DisplayObject>(rt);
  void SetUp() override { rt.setRoot(root); }
};

TEST_F(Scheduling, ATimerFiresOnceAtTheTimeOfItsLastStart) {
  struct Case {
    const char* what;
    std::vector<std::pair<rt::Ms, char>> actions;  // at time: 's' start, 'x' stop
    std::vector<rt::Ms> fired;
  };
  const std::vector<Case> cases = {
      {"started again while running", {{0, 's'}, {600, 's'}}, {1600}},
      {"stopped and started again before the first was due", {{0, 's'}, {300, 'x'}, {400, 's'}}, {1400}},
      {"started twice at once", {{0, 's'}, {0, 's'}}, {1000}},
      {"stopped for good", {{0, 's'}, {999, 'x'}}, {}},
      {"started again after it fired", {{0, 's'}, {1500, 's'}}, {1000, 2500}},
  };
  for (const Case& c : cases) {
    rt::Runtime r{fixtureAssets(), rt::Options{}, audio, files};
    rt::Timer t(r, 1000);
    std::vector<rt::Ms> fired;
    t.onComplete = [&] { fired.push_back(r.now()); };
    for (const auto& [at, what] : c.actions) {
      r.advance(at - r.now());
      if (what == 's')
        t.start();
      else
        t.stop();
    }
    r.advance(5000);
    EXPECT_EQ(fired, c.fired) << c.what;
    EXPECT_FALSE(t.running()) << c.what;
  }
}

TEST_F(Scheduling, ATweenNamingAPropertyTwiceGoesToTheLastValue) {
  auto o = std::make_shared<rt::DisplayObject>(rt);
  root->addChild(o);
  rt.tween(o, 1, {{rt::TweenProp::X, 100}, {rt::TweenProp::Y, 40}, {rt::TweenProp::X, 10}});
  rt.advance(500);
  EXPECT_GT(o->x, 0);
  EXPECT_LT(o->x, 10);
  rt.advance(600);
  EXPECT_DOUBLE_EQ(o->x, 10);
  EXPECT_DOUBLE_EQ(o->y, 40);
}

TEST_F(Scheduling, FrameScriptsRunFromASnapshotHoweverManyThereAre) {
  for (int count : {1, 4, 5, 9}) {
    auto clip = std::make_shared<rt::Clip>(rt, "walkerish");
    root->addChild(clip);
    std::vector<int> ran;
    for (int i = 0; i < count; ++i)
      clip->addFrameScript(3, [&, i, c = clip.get()] {
        ran.push_back(i);
        // Added while the frame's scripts run: only the next entry of frame 3 sees it.
        if (i == 0) c->addFrameScript(3, [&] { ran.push_back(100); });
      });
    clip->gotoAndStop(3);
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) expected.push_back(i);
    EXPECT_EQ(ran, expected) << count << " scripts";
    ran.clear();
    clip->gotoAndStop(3);
    EXPECT_EQ(ran.size(), static_cast<std::size_t>(count) + 1) << count << " scripts, entered again";
    root->removeChild(clip.get());
  }
}

TEST_F(Scheduling, AFrameCallbackMayAddOthersAndStopItselfWhileItRuns) {
  std::vector<std::string> seen;
  rt::Runtime::FrameId first = 0;
  first = rt.onEnterFrame(root, [&] {
    seen.push_back("first");
    // Enough new callbacks that the list must grow while this one runs.
    for (int i = 0; i < 64; ++i)
      rt.onEnterFrame(root, [&seen, i] {
        if (i == 0) seen.push_back("added");
      });
    rt.stopEnterFrame(first);
  });
  rt.advance(17);
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
  rt.advance(17);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "added"}));
}

}  // namespace
