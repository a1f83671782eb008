// A whole level played with a game pad: SDL's virtual game controller, plugged in while the
// game runs, takes the player from the title through the level select and the intro banner to
// the win, its events going through the window's own frame loop. The bot decides the moves;
// every one of them is a pad button.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/main.h"
#include "platform/sdl/frame_loop.h"
#include "platform/sdl/renderer.h"
#include "support/bot.h"
#include "support/harness.h"

namespace {

using testing_support::Game;

// A window of SDL's dummy video driver, a software renderer and the frame loop over `g`, with a
// virtual game pad that buttons are pressed on by number (SDL_CONTROLLER_BUTTON_*). The window
// shows its first frame at once, as the game's does, unless `shown` is false.
class Pad {
 public:
  explicit Pad(Game& g, bool shown = true) : g_(g) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy driver's window never has the focus, which a player's window has.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
    window_ = SDL_CreateWindow("gravok", 0, 0, 400, 250, 0);
    if (window_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) return;
    renderer_.emplace(sdl_, testing_support::assets());
    loop_.emplace(g.runtime, window_, sdl_, *renderer_, static_cast<double>(g.runtime.now()), 60);
    if (shown) pump();
  }
  ~Pad() {
    unplug();
    loop_.reset();
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ready() const { return loop_.has_value(); }
  const platform::FrameLoop& loop() const { return *loop_; }

  // Plugs the pad in; false when SDL offers no virtual pads.
  bool plug() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return false;
    joystick_ = SDL_JoystickOpen(index);
    device_ = index;
    pump();
    return joystick_ != nullptr;
  }
  void unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(device_);
    pump();
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    pump();
  }
  void tap(SDL_GameControllerButton b) {
    button(b, true);
    button(b, false);
  }
  void stick(SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
    pump();
  }
  // SDL's queue through the frame loop, at the game's own time, and a frame shown.
  void pump() {
    loop_->lookAtPads(static_cast<double>(g_.runtime.now()));
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) loop_->handle(e, static_cast<double>(g_.runtime.now()));
    loop_->show(static_cast<double>(g_.runtime.now()));
  }

 private:
  Game& g_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::optional<platform::SdlRenderer> renderer_;
  std::optional<platform::FrameLoop> loop_;
  SDL_Joystick* joystick_ = nullptr;
  int device_ = -1;
};

// What a pad player does for each of the bot's lines: a tap on a button is the focus moved
// onto it with the d-pad and the south button; a key is the pad button for it.
class PadPlayer {
 public:
  PadPlayer(Game& g, Pad& pad) : g_(g), pad_(pad) {}

  void line(const std::string& text) {
    std::istringstream in(text);
    std::string cmd, arg;
    in >> cmd >> arg;
    if (cmd == "wait") {
      g_.runtime.advance(std::stoll(arg));
      pad_.pump();
    } else if (cmd == "key") {
      pad_.tap(buttonFor(std::stoi(arg)));
    } else if (cmd == "tap") {
      tapOn(arg);
    } else {
      ADD_FAILURE() << "the bot sent " << text;
    }
  }
  int taps = 0;

 private:
  static SDL_GameControllerButton buttonFor(int key) {
    switch (key) {
      case 37:
        return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
      case 38:
        return SDL_CONTROLLER_BUTTON_DPAD_UP;
      case 39:
        return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
      case 40:
        return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
      default:
        return SDL_CONTROLLER_BUTTON_A;
    }
  }
  rt::DisplayObject* focused() const {
    auto mark = g_.as<game::main>("")->keyFocus().mark();
    return mark ? mark->button : nullptr;
  }
  void tapOn(const std::string& path) {
    rt::DisplayObject* target = g_.find(path);
    ASSERT_NE(target, nullptr) << path;
    for (int n = 0; n < 12 && focused() != target; ++n) {
      const rt::Rect t = target->bounds();
      const rt::DisplayObject* at = focused();
      const rt::Rect f = at ? at->bounds() : t;
      const double dx = t.x - f.x, dy = t.y - f.y;
      pad_.tap(!at ? SDL_CONTROLLER_BUTTON_DPAD_UP  // shows the focus
               : std::abs(dx) > std::abs(dy)
                   ? (dx < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
               : dy < 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP
                        : SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    ASSERT_EQ(focused(), target) << "the focus never reached " << path;
    pad_.tap(SDL_CONTROLLER_BUTTON_A);
    ++taps;
  }
  Game& g_;
  Pad& pad_;
};

TEST(GamePad, ThePadsStartOnceTheFirstFrameIsOnTheScreenAndStopWithTheLoop) {
  Game g;
  {
    Pad pad(g, false);
    if (!pad.ready()) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "started before the first frame";
    pad.pump();
    ASSERT_EQ(pad.loop().framesPresented(), 1u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    ASSERT_TRUE(pad.plug()) << SDL_GetError();
    EXPECT_EQ(pad.loop().gamepad().pads(), 1u);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "still running without its loop";
}

// SDL's own look at the pads would make its event wait wake every millisecond while one is
// plugged in: the loop looks at them itself, at the pads' rate while one is in, else seldom.
TEST(GamePad, TheLoopLooksAtThePadsAtTheirRateAndSdlsWaitDoesNot) {
  Game g;
  Pad pad(g);
  if (!pad.ready()) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_JOYSTICKS, SDL_TRUE));
  const double now = static_cast<double>(g.runtime.now());
  EXPECT_EQ(pad.loop().padsDue(), now + platform::GamepadInput::kPlugLookMs);
  ASSERT_TRUE(pad.plug()) << SDL_GetError();
  EXPECT_EQ(pad.loop().padsDue(), now + platform::GamepadInput::kLookMs);
  pad.unplug();
  EXPECT_EQ(pad.loop().padsDue(), now + platform::GamepadInput::kPlugLookMs);
}

TEST(GamePad, PlugsInAndWinsLevel1FromTheTitle) {
  Game g;
  Pad pad(g);
  if (!pad.ready()) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  g.wait(2000);
  ASSERT_EQ(pad.loop().gamepad().pads(), 0u);
  ASSERT_TRUE(pad.plug()) << SDL_GetError();
  ASSERT_EQ(pad.loop().gamepad().pads(), 1u) << "the pad plugged in while the game runs is not seen";

  PadPlayer player(g, pad);
  player.line("tap _coperta/playbtn");
  player.line("wait 3500");
  testing_support::Bot bot(g, 1);
  bot.drive = [&](const std::string& line) { player.line(line); };
  EXPECT_TRUE(bot.play()) << bot.why;
  EXPECT_EQ(player.taps, 3) << "Play, the point and the banner";
  std::ifstream progress(g.documents() / "gravok" / "level.txt");
  std::string stored;
  progress >> stored;
  EXPECT_EQ(stored, "2");

  pad.unplug();
  EXPECT_EQ(pad.loop().gamepad().pads(), 0u);
}

TEST(GamePad, TheStickWalksWhileHeldAndEastIsEscape) {
  Game g;
  Pad pad(g);
  if (!pad.ready()) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  game::LevelController* lc = g.playLevel(1);
  ASSERT_NE(lc, nullptr);
  ASSERT_TRUE(pad.plug()) << SDL_GetError();
  const game::playerA& f = *lc->_playerA;
  struct Step {
    const char* what;
    SDL_GameControllerAxis axis;
    int value;
    rt::Ms then;
    int row, col;
  };
  const Step steps[] = {
      {"a nudge short of the threshold", SDL_CONTROLLER_AXIS_LEFTX, platform::GamepadInput::kStickOn - 1,
       1000, 1, 1},
      {"pushed right: a step at once and at each re-arm", SDL_CONTROLLER_AXIS_LEFTX, 30000, 1100, 1, 4},
      // Still beyond the point where the stick lets go: it walks on.
      {"eased back a little", SDL_CONTROLLER_AXIS_LEFTX, platform::GamepadInput::kStickOff + 1, 400, 1, 5},
      {"let go", SDL_CONTROLLER_AXIS_LEFTX, 0, 2000, 1, 5},
      {"pushed down", SDL_CONTROLLER_AXIS_LEFTY, 30000, 10, 2, 5},
      {"and back", SDL_CONTROLLER_AXIS_LEFTY, 0, 2000, 2, 5},
  };
  for (const Step& s : steps) {
    pad.stick(s.axis, s.value);
    g.wait(s.then);
    pad.pump();
    EXPECT_EQ(f.i_tempNR_TOfindPlayerAintoBoardArray, s.row) << s.what;
    EXPECT_EQ(f.j_tempNR_TOfindPlayerAintoBoardArray, s.col) << s.what;
  }
  // The south button lays a bomb; east acts as Escape: the level's Back.
  pad.tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(lc->countBomb, 24);
  pad.tap(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(lc->countdown_number, 1);
}

}  // namespace
