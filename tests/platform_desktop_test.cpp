// A desktop window's own behaviour: when the game counts as seen (its clock runs only then),
// the keys that switch full screen and never reach the game, and a phone's Back key.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/window.h"

namespace {

using Change = platform::Visibility::Change;

// ---- Visibility

TEST(DesktopVisibility, SeenOnlyOnceEveryWayOfHidingHasEnded) {
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::vector<bool> seen;  // after each change
  };
  const std::vector<Case> cases = {
      {"minimise and restore", {Change::Minimised, Change::Restored}, {false, true}},
      {"hide and show", {Change::Hidden, Change::Shown}, {false, true}},
      // Restoring from a minimise that also unmapped the window: SDL may send only "shown".
      {"minimised then shown", {Change::Minimised, Change::Hidden, Change::Shown}, {false, false, true}},
      {"restored but still hidden",
       {Change::Hidden, Change::Minimised, Change::Restored},
       {false, false, false}},
      {"background and back", {Change::Background, Change::Foreground}, {false, true}},
      // The app comes back to the foreground before its window is restored, and the other way.
      {"foreground while minimised",
       {Change::Background, Change::Minimised, Change::Foreground, Change::Restored},
       {false, false, false, true}},
      {"shown while in the background",
       {Change::Background, Change::Hidden, Change::Shown, Change::Foreground},
       {false, false, false, true}},
      // Events that repeat or come without their pair change nothing.
      {"twice minimised, once restored",
       {Change::Minimised, Change::Minimised, Change::Restored},
       {false, false, true}},
      {"restored unasked", {Change::Restored, Change::Shown, Change::Foreground}, {true, true, true}},
  };
  for (const Case& c : cases) {
    platform::Visibility v;
    ASSERT_TRUE(v.seen());
    std::vector<bool> got;
    for (Change ch : c.changes) {
      v.apply(ch);
      got.push_back(v.seen());
    }
    EXPECT_EQ(got, c.seen) << c.what;
  }
}

// ---- Window keys

TEST(DesktopKeys, PhoneBackIsEscape) {
  EXPECT_EQ(platform::keyCode(SDLK_AC_BACK), 27);
  EXPECT_EQ(platform::keyCode(SDLK_ESCAPE), 27);
}

// A real (invisible) window of SDL's offscreen driver: the flags it reports are SDL's own.
class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    window_ = SDL_CreateWindow("gravok", 0, 0, 640, 400, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  SDL_Window* window_ = nullptr;
};

TEST_F(DesktopWindow, F11AndAltEnterSwitchFullScreenBothWays) {
  struct Case {
    const char* what;
    std::int32_t key;
    std::uint16_t mod;
    bool repeat;
    bool kept;        // the window took the key: the game never sees it
    bool fullscreen;  // afterwards
  };
  const Case cases[] = {
      {"F11", SDLK_F11, KMOD_NONE, false, true, true},
      {"F11 held", SDLK_F11, KMOD_NONE, true, true, true},
      {"F11 again", SDLK_F11, KMOD_NONE, false, true, false},
      {"left Alt, the first half of Alt+Enter", SDLK_LALT, KMOD_LALT, false, true, false},
      {"left Alt+Enter", SDLK_RETURN, KMOD_LALT, false, true, true},
      {"Enter alone is the game's", SDLK_RETURN, KMOD_NONE, false, false, true},
      {"Ctrl+Enter is the game's", SDLK_RETURN, KMOD_LCTRL, false, false, true},
      {"right Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, false, true, false},
      {"Alt+Enter held", SDLK_RETURN, KMOD_LALT, true, true, false},
      {"Alt+Shift+F11", SDLK_F11, KMOD_LALT | KMOD_LSHIFT, false, true, true},
      {"Escape is the game's", SDLK_ESCAPE, KMOD_NONE, false, false, true},
      {"F10 is the game's", SDLK_F10, KMOD_NONE, false, false, true},
      {"Alt+F11 back", SDLK_F11, KMOD_LALT, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::windowKey(window_, c.key, c.mod, c.repeat), c.kept) << c.what;
    EXPECT_EQ(fullscreen(), c.fullscreen) << c.what;
  }
}

}  // namespace
