// The runtime's rules: time order, tweens, arming, taps, set-up, overlap and lifetimes.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/timer.h"

namespace {

// The library is a local static: built on the first call, then shared by all later callers as a
// const reference, so the fixtures load once per test program. GRAVOK_TEST_FIXTURES must be
// defined by the build as a string literal, since it is joined to "/assets" by literal
// concatenation.
const rt::AssetLibrary& fixtureAssets() {
  static const rt::AssetLibrary lib(GRAVOK_TEST_FIXTURES "/assets");
  return lib;
}

// Member order matters: the runtime is built from audio and files, and root from the runtime, so
// each must be declared after what it uses. Destruction runs backwards, root before runtime.
// GoogleTest builds a new World for each test, so no clock or listener carries over from one to
// the next.
struct World : ::testing::Test {
  rt::NullAudio audio;
  rt::NullFiles files;
  rt::Runtime rt{fixtureAssets(), rt::Options{}, audio, files};
  std::shared_ptr<rt::DisplayObject> root = std::make_shared<rt::DisplayObject>(rt);
  void SetUp() override { rt.setRoot(root); }
  // Returns an object that is not on the screen yet; a test that needs it there adds it to root
  // itself. Until then the returned pointer is what keeps it alive.
  std::shared_ptr<rt::DisplayObject> sprite(double x = 0, double y = 0) {
    auto o = std::make_shared<rt::DisplayObject>(rt);
    o->x = x;
    o->y = y;
    return o;
  }
  // The given size is the area that taps land on: a 40 by 40 picture at x = 100 takes a tap at x =
  // 110, and one at x = 0 does not.
  std::shared_ptr<rt::Bitmap> picture(double x, double y, double w, double h, const std::string& name = "") {
    auto b = std::make_shared<rt::Bitmap>(rt, "dot", w, h);
    b->x = x;
    b->y = y;
    b->name = name;
    return b;
  }
};

TEST_F(World, DueWorkRunsInTimeOrderAndTiesInTheOrderScheduled) {
  std::vector<std::string> seen;
  auto owner = sprite();
  rt.after(owner, 30, [&] { seen.push_back("c30"); });
  rt.after(owner, 10, [&] { seen.push_back("a10"); });
  rt.after(owner, 10, [&] {
    seen.push_back("b10");
    // Work scheduled for "now" from inside a call runs after what was already due.
    rt.after(owner, 0, [&] { seen.push_back("d10"); });
  });
  // One millisecond short of c30, which was scheduled first but is due last. The clock must stop
  // at 29, the time asked for, and not at 10, when the last call ran.
  rt.advance(29);
  EXPECT_EQ(seen, (std::vector<std::string>{"a10", "b10", "d10"}));
  EXPECT_EQ(rt.now(), 29);
  rt.advance(1);
  EXPECT_EQ(seen.back(), "c30");
}

TEST_F(World, FramesRunAtSixtyASecondAfterOtherWorkOfTheSameMillisecond) {
  int frames = 0;
  std::vector<std::string> seen;
  auto owner = sprite();
  rt.onEnterFrame(owner, [&] {
    ++frames;
    if (frames == 1) seen.push_back("frame@" + std::to_string(rt.now()));
  });
  // Scheduled after the frame handler was registered, yet it must come first: a sixtieth of a
  // second is 16.67 ms, so the first frame falls in millisecond 16 together with this call.
  rt.after(owner, 16, [&] { seen.push_back("call@16"); });
  rt.advance(1000);
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(seen, (std::vector<std::string>{"call@16", "frame@16"}));
}

// The scheduled call, the frame handler, the timer and the tween all add to one counter, so a
// final 0 clears the four of them at once.
TEST_F(World, NothingScheduledRunsOnceItsOwnerIsGone) {
  int calls = 0;
  auto doomed = sprite();
  rt.after(doomed, 100, [&] { ++calls; });
  auto id = rt.onEnterFrame(doomed, [&] { ++calls; });
  (void)id;
  auto t = std::make_unique<rt::Timer>(rt, 50);
  t->onComplete = [&] { ++calls; };
  t->start();
  root->addChild(doomed);
  rt.tween(doomed, 0.5, {{rt::TweenProp::X, 100}}, [&] { ++calls; });
  rt.advance(0);
  // Leaving the screen cancels nothing; being destroyed cancels everything.
  root->removeChild(doomed.get());
  // Root has let go by now, so this is the last strong pointer. If the runtime held a strong one
  // for its scheduled work, the object would live on and the counter would rise.
  doomed.reset();
  t.reset();
  rt.advance(2000);
  EXPECT_EQ(calls, 0);
}

TEST_F(World, ACallbackMayRemoveAndDestroyItsOwnObject) {
  auto a = sprite();
  auto b = sprite();
  root->addChild(a);
  root->addChild(b);
  std::weak_ptr<rt::DisplayObject> wa = a, wb = b;
  int frameRuns = 0;
  rt::Runtime::FrameId id = 0;
  // The closure holds a raw pointer on purpose: a shared one would keep the object alive and the
  // expiry check below would fail.
  rt.after(a, 10, [&rt = rt, root = root.get(), raw = a.get()] { root->removeChild(raw); });
  // The handler reads id by reference. That works because it first runs inside advance, after this
  // assignment has stored the value.
  id = rt.onEnterFrame(b, [&] {
    ++frameRuns;
    rt.stopEnterFrame(id);
    // The temporary from lock() keeps b alive until the end of this statement, so b is destroyed
    // just after removeChild returns, while its own handler is still running.
    root->removeChild(wb.lock().get());
  });
  a.reset();
  b.reset();
  rt.advance(100);
  EXPECT_TRUE(wa.expired());
  EXPECT_TRUE(wb.expired());
  EXPECT_EQ(frameRuns, 1);
}

TEST_F(World, AFrameScriptMayRemoveItsOwnClip) {
  auto clip = std::make_shared<rt::Clip>(rt, "walkerish");
  root->addChild(clip);
  std::weak_ptr<rt::Clip> w = clip;
  // The raw pointer avoids a cycle, since the clip would otherwise own a script that owns the
  // clip. After the reset below root is the only owner, so the removal destroys the clip in the
  // middle of its own script.
  clip->addFrameScript(3, [&, raw = clip.get()] { root->removeChild(raw); });
  clip->gotoAndPlay(1);
  clip.reset();
  rt.advance(1000);
  EXPECT_TRUE(w.expired());
}

TEST_F(World, ClipsStepInTheOrderTheyCameOnTheScreen) {
  // Three clips stepping on the same frames (10 a second), each logging its entry into frame 2.
  std::vector<std::string> seen;
  std::vector<std::shared_ptr<rt::Clip>> clips;
  for (const char* name : {"a", "b", "c"}) {
    auto c = std::make_shared<rt::Clip>(rt, "walkerish");
    c->name = name;
    // The name is captured by value. It points to a string literal, so it stays valid after the
    // loop has ended.
    c->addFrameScript(2, [&seen, name] { seen.push_back(name); });
    root->addChild(c);
    clips.push_back(c);
  }
  // Puts all clips back on frame 1 and runs 100 ms, exactly one step, so each clip that steps
  // enters frame 2 and logs its name once. The returned string is the stepping order; a clip off
  // the screen is restarted too but leaves no letter.
  auto stepAll = [&] {
    seen.clear();
    for (auto& c : clips) c->gotoAndPlay(1);
    rt.advance(100);
    std::string order;
    for (const auto& s : seen) order += s;
    return order;
  };
  EXPECT_EQ(stepAll(), "abc");
  // Off the screen and back before a frame: it keeps its place.
  root->removeChild(clips[0].get());
  root->addChild(clips[0]);
  EXPECT_EQ(stepAll(), "abc");
  // Off the screen while a frame runs: back on, it steps last, and only while on the screen.
  root->removeChild(clips[0].get());
  EXPECT_EQ(stepAll(), "bc");
  root->addChild(clips[0]);
  EXPECT_EQ(stepAll(), "bca");
  // Stopped, it steps no more; started again, it steps in its place.
  clips[1]->stop();
  rt.advance(500);
  EXPECT_EQ(stepAll(), "bca");
  // A step that takes its own clip off the screen and destroys one later in the order: the
  // rest of the frame goes on without it.
  std::weak_ptr<rt::Clip> gone = clips[0];
  // This script is added to the one that logs, and both run. The order is b, c, a: b logs, takes
  // itself and a off the screen, and the erase drops the last pointer to a before its turn,
  // leaving "bc". The erase comes last because it shifts the indexes used above it.
  clips[1]->addFrameScript(2, [&] {
    root->removeChild(clips[1].get());
    root->removeChild(clips[0].get());
    clips.erase(clips.begin());
  });
  EXPECT_EQ(stepAll(), "bc");
  EXPECT_TRUE(gone.expired());
}

// A plain test and not a World one, because the runtime must die first: the clip is declared
// outside the inner block and so is still held when the runtime is destroyed.
TEST(ClipLifetime, AClipMayOutliveItsRuntime) {
  rt::NullAudio audio;
  rt::NullFiles files;
  std::shared_ptr<rt::Clip> clip;
  {
    rt::Runtime runtime{fixtureAssets(), rt::Options{}, audio, files};
    auto root = std::make_shared<rt::DisplayObject>(runtime);
    runtime.setRoot(root);
    clip = std::make_shared<rt::Clip>(runtime, "walkerish");
    root->addChild(clip);
    clip->gotoAndPlay(1);
    // Long enough for frames to run and list the clip for stepping, though too short for a step of
    // its own at 100 ms each.
    runtime.advance(50);
    root->removeChild(clip.get());  // still listed: only a frame would drop it
  }
  clip.reset();  // touches nothing of the runtime that is gone
}

TEST_F(World, ANewTweenOfAPropertyEndsTheRunningOneWithoutItsCompletion) {
  auto o = sprite();
  root->addChild(o);
  std::vector<std::string> done;
  rt.tween(o, 3, {{rt::TweenProp::Alpha, 0}}, [&] { done.push_back("fade-out"); });
  rt.tween(o, 1, {{rt::TweenProp::X, 50}}, [&] { done.push_back("move"); });
  rt.advance(1500);
  EXPECT_EQ(done, (std::vector<std::string>{"move"}));
  EXPECT_LT(o->alpha, 1);
  // Starts at 1500 and ends at 4500. The clock then runs to 6500, well past 3000 where the first
  // fade was due, so the missing "fade-out" shows that it was dropped and not merely late.
  rt.tween(o, 3, {{rt::TweenProp::Alpha, 1}}, [&] { done.push_back("fade-in"); });
  rt.advance(5000);
  EXPECT_EQ(done, (std::vector<std::string>{"move", "fade-in"}));
  EXPECT_DOUBLE_EQ(o->alpha, 1);
  EXPECT_DOUBLE_EQ(o->x, 50);
}

TEST_F(World, TweensEndExactlyOnTimeEvenBetweenFrames) {
  auto o = sprite();
  root->addChild(o);
  rt::Ms endedAt = -1;
  // Moves the start off the frame grid. The tween is due at 5 + 300 = 305, between the frames at
  // 300 and 316, so an end tied to frames would report another time.
  rt.advance(5);
  rt.tween(o, 0.3, {{rt::TweenProp::Y, 50}}, [&] { endedAt = rt.now(); });
  rt.advance(150);
  EXPECT_GT(o->y, 0);
  EXPECT_LT(o->y, 50);
  rt.advance(1000);
  EXPECT_EQ(endedAt, 305);
}

TEST_F(World, ATimerFiresOnceAndCanBeStartedAgain) {
  auto t = rt::Timer(rt, 1000);
  std::vector<rt::Ms> fired;
  t.onComplete = [&] {
    fired.push_back(rt.now());
    // Restarts from inside its own completion, after the first and second firing only. Each
    // restart counts a full 1000 ms from that moment, hence 1000, 2000 and 3000, and then silence
    // until 5000.
    if (fired.size() < 3) t.start();
  };
  t.start();
  rt.advance(5000);
  EXPECT_EQ(fired, (std::vector<rt::Ms>{1000, 2000, 3000}));
  t.start();
  rt.advance(500);
  // The restart at 5000 would fire at 6000; stopped at 5500, it must stay quiet through 7500.
  t.stop();
  rt.advance(2000);
  EXPECT_EQ(fired.size(), 3u);
}

TEST_F(World, ArmingTwiceChangesNothingAndDisarmingUnarmedDoesNothing) {
  auto b = picture(0, 0, 40, 40, "btn");
  auto other = picture(100, 0, 40, 40, "other");
  root->addChild(b);
  root->addChild(other);
  int clicks = 0;
  // Taps at y = 10, so x = 10 lands on b and x = 110 on other.
  auto click = [&](double x) {
    rt.pointerDown(x, 10);
    rt.pointerUp(x, 10);
  };
  rt::TapListener play, unarmed;
  b->arm(play, rt::TapKind::Click, [&](const rt::TapEvent&) { ++clicks; });
  // The handlers add different amounts, so the total tells which of them ran. Arming again with
  // the same handle on the same object keeps the first handler: the click below gives 1, not 100
  // or 101.
  b->arm(play, rt::TapKind::Click, [&](const rt::TapEvent&) { clicks += 100; });
  b->off(unarmed);
  other->off(play);  // armed on another object: not this one's to disarm
  unarmed.reset();
  click(10);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b->armed(rt::TapKind::Click));
  EXPECT_FALSE(b->armed(rt::TapKind::Press));
  b->off(play);
  click(10);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(play.armed());
  EXPECT_FALSE(b->armed(rt::TapKind::Click));
  // Armed elsewhere, a listener leaves the object it was on.
  b->arm(play, rt::TapKind::Click, [&](const rt::TapEvent&) { ++clicks; });
  // The handle moves from b to other, so the tap on b adds nothing and the tap on other adds 1000,
  // giving 1 + 1000 = 1001.
  other->arm(play, rt::TapKind::Click, [&](const rt::TapEvent&) { clicks += 1000; });
  click(10);
  click(110);
  EXPECT_EQ(clicks, 1001);
  EXPECT_EQ(play.object(), other.get());
  play.reset();

  // One armed with an owner is heard only while its owner lives.
  auto owner = std::make_shared<int>(0);
  // The owner may be any shared object, here a bare int, and is not kept alive by the listener.
  // The handle itself stays in scope after the owner goes, so only the owner's end can silence it.
  rt::TapListener owned = b->on(rt::TapKind::Click, owner, [&](const rt::TapEvent&) { clicks += 10; });
  click(10);
  EXPECT_EQ(clicks, 1011);
  owner.reset();
  click(10);
  EXPECT_EQ(clicks, 1011);

  int keys = 0;
  rt::KeyListener key, never;
  rt.armKeyListener(key, b, [&](int) { ++keys; });
  rt.armKeyListener(key, b, [&](int) { keys += 100; });
  rt.keyDown(37);
  rt.removeKeyListener(never);
  EXPECT_EQ(keys, 1);
  EXPECT_TRUE(key.armed());
}

TEST_F(World, AListenersHandleHoldsItWhereverItGoesAndDisarmsItWhenItGoes) {
  auto b = picture(0, 0, 40, 40, "btn");
  root->addChild(b);
  std::vector<std::string> heard;
  auto tap = [&] {
    rt.pointerDown(10, 10);
    rt.pointerUp(10, 10);
  };
  // The optional lets the test destroy the moved-from handle while the new one lives. A moved-from
  // handle that still disarmed on destruction would leave nothing to be heard.
  std::optional<rt::TapListener> tapHandle =
      b->on(rt::TapKind::Click, [&](const rt::TapEvent&) { heard.push_back("tap"); });
  std::optional<rt::KeyListener> keyHandle = rt.addKeyListener(b, [&](int) { heard.push_back("key"); });
  // Moved, the listener stays armed once, held by the new handle.
  rt::TapListener tapMoved = std::move(*tapHandle);
  rt::KeyListener keyMoved = std::move(*keyHandle);
  tapHandle.reset();
  keyHandle.reset();
  tap();
  rt.keyDown(32);
  EXPECT_EQ(heard, (std::vector<std::string>{"tap", "key"}));
  // Assigned over, the listener it held is disarmed.
  tapMoved = b->on(rt::TapKind::Click, [&](const rt::TapEvent&) { heard.push_back("tap 2"); });
  // The right side arms the new listener before the assignment disarms the old one, so for a
  // moment both are armed. Hearing only the second shows that the old one went.
  keyMoved = rt.addKeyListener(b, [&](int) { heard.push_back("key 2"); });
  heard.clear();
  tap();
  rt.keyDown(32);
  EXPECT_EQ(heard, (std::vector<std::string>{"tap 2", "key 2"}));
  // A handle that outlives its object, or the runtime, is simply not armed.
  root->removeChild(b.get());
  b.reset();
  EXPECT_FALSE(tapMoved.armed());
  EXPECT_EQ(tapMoved.object(), nullptr);
  tapMoved.reset();
  {
    // Declared outside the inner block so that it is destroyed after the runtime it was armed on.
    rt::KeyListener outlives;
    {
      rt::NullFiles noFiles;
      rt::Runtime other(fixtureAssets(), rt::Options{}, audio, noFiles);
      auto owner = std::make_shared<int>(0);
      outlives = other.addKeyListener(owner, [](int) {});
      EXPECT_TRUE(outlives.armed());
    }
    EXPECT_FALSE(outlives.armed());
  }
}

TEST_F(World, KeyListenersHearInArmingOrderAndChangesWhileAKeyIsHandledCountFromTheNext) {
  auto owner = std::make_shared<int>(0);
  auto shortLived = std::make_shared<int>(0);
  std::vector<std::string> heard;
  std::map<std::string, rt::KeyListener> listeners;
  // Storing under a name already in the map assigns over that handle, which disarms whatever it
  // still held.
  auto listen = [&](const std::string& name, std::shared_ptr<int> o) {
    listeners[name] = rt.addKeyListener(o, [&heard, name](int) { heard.push_back(name); });
  };
  listen("a", owner);
  listen("b", owner);
  listeners["c"] = rt.addKeyListener(owner, [&](int) {
    heard.push_back("c");
    // The lines after this one still use the closure's captures, so the runtime has to keep a
    // running handler alive until it returns, even once its handle is reset.
    listeners["c"].reset();  // itself, while it runs
    listeners["d"].reset();  // one not reached yet
    listen("e", owner);      // waits for the next key
  });
  listen("d", owner);
  listen("gone", shortLived);
  shortLived.reset();
  rt.keyDown(32);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(listeners["e"].armed());
  EXPECT_FALSE(listeners["c"].armed());
  EXPECT_FALSE(listeners["gone"].armed());
  // Disarmed and armed again, a listener hears last.
  listeners["b"].reset();
  // The new b goes behind e, which was armed during the first key, so the second key is heard as
  // a, e, b.
  listen("b", owner);
  heard.clear();
  rt.keyDown(32);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "e", "b"}));
}

TEST_F(World, APressIsPointerDownAndAClickIsDownAndUpOnTheSameObject) {
  auto a = picture(0, 0, 40, 40, "a");
  auto b = picture(100, 0, 40, 40, "b");
  root->addChild(a);
  root->addChild(b);
  std::vector<std::string> seen;
  // The handles have to be kept: one that was dropped at the end of its loop turn would disarm its
  // listener before the first tap.
  std::vector<rt::TapListener> listeners;
  for (auto* o : {a.get(), b.get()}) {
    listeners.push_back(
        o->on(rt::TapKind::Press, [&, o](const rt::TapEvent&) { seen.push_back("press " + o->name); }));
    listeners.push_back(
        o->on(rt::TapKind::Click, [&, o](const rt::TapEvent&) { seen.push_back("click " + o->name); }));
  }
  rt.pointerDown(10, 10);
  rt.pointerUp(110, 10);  // released elsewhere: no click
  rt.pointerDown(110, 10);
  rt.pointerCancel();  // the system took the touch away
  rt.pointerUp(110, 10);
  rt.pointerDown(110, 10);
  // Released one pixel away from the press but still on b, which is enough for a click.
  rt.pointerUp(111, 11);
  EXPECT_EQ(seen, (std::vector<std::string>{"press a", "press b", "press b", "click b"}));
}

TEST_F(World, TapsGoToTheTopmostVisibleObjectAndBubbleWithItsName) {
  auto pad = sprite(0, 0);
  pad->name = "pad";
  auto up = std::make_shared<rt::Clip>(rt, "button");
  up->name = "up";
  pad->addChild(up);
  // Added to root after the pad, so it lies above it. It has no listener of its own, yet it still
  // stops the tap from reaching the pad below.
  auto cover = picture(0, 0, 40, 40, "cover");
  root->addChild(pad);
  root->addChild(cover);
  std::vector<std::string> targets;
  rt::TapListener listener =
      pad->on(rt::TapKind::Click, [&](const rt::TapEvent& e) { targets.push_back(e.target->name); });
  rt.pointerDown(5, 5);
  rt.pointerUp(5, 5);
  EXPECT_TRUE(targets.empty());  // the cover lies on top
  cover->visible = false;
  rt.pointerDown(5, 5);
  rt.pointerUp(5, 5);
  up->mouseChildren = false;
  rt.pointerDown(5, 5);
  rt.pointerUp(5, 5);
  // An inner part answers as itself until its button takes its children's taps.
  EXPECT_EQ(targets, (std::vector<std::string>{"icon", "up"}));
}

// Logs its tag each time its set-up runs, so the log shows both the order and any repeat. It keeps
// a reference to the log, which must therefore outlive it.
class Counting : public rt::DisplayObject {
 public:
  Counting(rt::Runtime& r, std::vector<std::string>& log, std::string tag)
      : rt::DisplayObject(r), log_(log), tag_(std::move(tag)) {}
  // Set before the object reaches the screen; init adds it as a child, which tests adding children
  // during set-up.
  std::shared_ptr<rt::DisplayObject> extra;

 protected:
  void init() override {
    log_.push_back(tag_);
    if (extra) addChild(extra);
  }

 private:
  std::vector<std::string>& log_;
  std::string tag_;
};

TEST_F(World, SetUpRunsOnceWhenAnObjectFirstStandsOnTheScreen) {
  std::vector<std::string> log;
  auto parent = std::make_shared<Counting>(rt, log, "parent");
  auto child = std::make_shared<Counting>(rt, log, "child");
  auto later = std::make_shared<Counting>(rt, log, "later");
  parent->addChild(child);
  parent->extra = later;  // added by the parent's own set-up
  EXPECT_TRUE(log.empty());
  root->addChild(parent);
  // The parent is set up before its children. Its own init adds "later" while the parent already
  // stands on the screen, so that one is set up at once, ahead of "child", which was added
  // earlier.
  EXPECT_EQ(log, (std::vector<std::string>{"parent", "later", "child"}));
  root->removeChild(parent.get());
  root->addChild(parent);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(World, OverlapUsesScreenBoundsIgnoringVisibilityAndTouchingEdges) {
  auto holder = sprite(100, 100);
  holder->scaleX = holder->scaleY = 2;
  auto hidden = std::make_shared<rt::Box>(rt, 10, 10);
  hidden->x = 5;  // on screen at (110, 100) to (130, 120)
  holder->visible = false;
  holder->addChild(hidden);
  root->addChild(holder);
  struct Case {
    double x, y, w, h;
    bool overlaps;
  };
  // The first box lies inside the hidden one. The second shares only the edge x = 130. The third
  // spans x 100 to 111 and y 119 to 124, overlapping by one pixel each way. The fourth meets it
  // only at the corner (110, 100).
  for (const Case& c : {Case{120, 110, 5, 5, true}, Case{130, 100, 10, 10, false},
                        Case{100, 119, 11, 5, true}, Case{0, 0, 110, 100, false}}) {
    auto other = std::make_shared<rt::Box>(rt, c.w, c.h);
    other->x = c.x;
    other->y = c.y;
    root->addChild(other);
    EXPECT_EQ(hidden->hitTestObject(*other), c.overlaps) << c.x << "," << c.y;
  }
  rt::Rect b = hidden->bounds();
  EXPECT_DOUBLE_EQ(b.x, 110);
  EXPECT_DOUBLE_EQ(b.w, 20);
}

TEST_F(World, TimelinesPlayFromLabelsAndStopAtTheirStopFrames) {
  auto clip = std::make_shared<rt::Clip>(rt, "walkerish");
  root->addChild(clip);
  struct Step {
    const char* play;  // a label to play from first, or null
    rt::Ms wait;
    int frame;
    bool playing;
  };
  // 10 frames a second: a step every 100 ms.
  for (const Step& s : {Step{"left", 0, 1, true}, Step{nullptr, 250, 3, true}, Step{nullptr, 1000, 5, false},
                        Step{"down", 100, 17, true}, Step{nullptr, 2000, 21, false}}) {
    if (s.play) clip->gotoAndPlay(s.play);
    rt.advance(s.wait);
    EXPECT_EQ(clip->currentFrame(), s.frame) << (s.play ? s.play : "") << " +" << s.wait;
    EXPECT_EQ(clip->isPlaying(), s.playing) << (s.play ? s.play : "") << " +" << s.wait;
  }
  // Children present only on some frames come and go with them.
  clip->gotoAndStop(3);
  EXPECT_NE(clip->getChildByName("late"), nullptr);
  clip->gotoAndStop(5);
  EXPECT_EQ(clip->getChildByName("late"), nullptr);
}

TEST_F(World, RandomNumbersRepeatFromTheSameSeed) {
  rt::Options o;
  o.seed = 42;
  // Both runtimes take the same options but must each have a generator of their own: the draws
  // alternate, so a shared one would hand a and b different numbers.
  rt::Runtime a(fixtureAssets(), o, audio, files), b(fixtureAssets(), o, audio, files);
  for (int i = 0; i < 100; ++i) {
    double x = a.random();
    EXPECT_EQ(x, b.random());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
}

}  // namespace
