#include "actors/player.h"

#include "actors/own_grid.h"
#include "actors/walker.h"
#include "bombs/bomb.h"
#include "level/level_state.h"
#include "runtime/fields.h"

namespace game {

namespace {

constexpr const char* kPadButtons[] = {"putBomb", "up", "down", "left", "righte"};
constexpr std::size_t kFirstPadArrow = 1;  // the rest of kPadButtons are the arrows
constexpr rt::Ms kRearmMs = 400;
constexpr rt::Ms kBombBlockMs = 3200;
constexpr rt::Ms kFinishDelayMs = 500;
constexpr double kStepSeconds = 0.3;
constexpr double kShrinkSeconds = 2;
constexpr int kMark = 9;

}  // namespace

playerA::playerA(rt::Runtime& runtime, LevelState& level) : rt::Clip(runtime, "playerA"), level_(level) {
  character = child<rt::Clip>("character");
  colisionPoint = childNamed("colisionPoint");
}

void playerA::reflect(rt::Fields& f) {
  f.object("character", character);
  f.object("colisionPoint", colisionPoint);
  f("key_left", key_left);
  f("key_right", key_right);
  f("key_up", key_up);
  f("key_down", key_down);
  f("space_down", space_down);
  f("aiLuatDejaKEY", aiLuatDejaKEY);
  f("bombaInCursDeExplozie", bombaInCursDeExplozie);
  f("i_tempNR_TOfindPlayerAintoBoardArray", i_tempNR_TOfindPlayerAintoBoardArray);
  f("j_tempNR_TOfindPlayerAintoBoardArray", j_tempNR_TOfindPlayerAintoBoardArray);
  f.grid("board", board);
}

void playerA::init() {
  for (auto& row : board) row.fill(0);
  board[kPlayerStart.row][kPlayerStart.col] = kMark;
  x = kCellPx * kPlayerStart.col;
  y = kCellPx * kPlayerStart.row;
  if (character) character->gotoAndStop(1);
  i_tempNR_TOfindPlayerAintoBoardArray = kPlayerStart.row;
  j_tempNR_TOfindPlayerAintoBoardArray = kPlayerStart.col;
  arm();
}

void playerA::arm() {
  static_assert(std::size(kPadButtons) == std::tuple_size_v<decltype(padButtons_)>);
  // Both kinds of listener are called only while this figure lives (the runtime and the
  // buttons hold it as their owner), so they hold a plain pointer: small enough to be stored
  // in place, and a figure arming at every step allocates nothing.
  runtime().armKeyListener(keyboard_, weak_from_this(), [this](int code) { KeyDown(code); });
  for (std::size_t i = 0; i < padButtons_.size(); ++i) {
    rt::DisplayObject* button = level_.padButton(kPadButtons[i]);
    if (!button) continue;
    // A tap on the art inside a button must report the button itself.
    button->mouseChildren = false;
    // A pad button acts as the finger goes down, as a game pad's does: held, it walks on.
    button->arm(padButtons_[i], rt::TapKind::Press, weak_from_this(),
                [this](const rt::TapEvent& e) { keyControl(e); });
  }
}

void playerA::dropKeyboard() {
  keyboard_.reset();
}

void playerA::disarm() {
  dropKeyboard();
  for (rt::TapListener& button : padButtons_) button.reset();
}

void playerA::KeyDown(int keyCode) {
  disarm();
  switch (keyCode) {
    case 37:
      key_left = true;
      break;
    case 39:
      key_right = true;
      break;
    case 38:
      key_up = true;
      break;
    case 40:
      key_down = true;
      break;
    case 32:
      space_down = true;
      break;
    default:
      break;
  }
  execute();
}

void playerA::keyControl(const rt::TapEvent& e) {
  disarm();
  std::string name = e.target ? e.target->name : std::string();
  if (name == "left") {
    key_left = true;
  } else if (name == "righte") {
    key_right = true;
  } else if (name == "up") {
    key_up = true;
  } else if (name == "down") {
    key_down = true;
  } else if (name == "putBomb") {
    space_down = true;
  }
  execute();
}

bool playerA::touchesWalker() const {
  if (!colisionPoint) return false;
  for (const auto* w : {level_._enemyA.get(), level_._enemyB.get(), level_._enemyC.get()})
    if (w && w->colisionPointEnemy && colisionPoint->hitTestObject(*w->colisionPointEnemy)) return true;
  return false;
}

void playerA::execute() {
  if (touchesWalker()) {
    level_._enemyATRAIESTE = false;
    level_._enemyBTRAIESTE = false;
    level_._enemyCTRAIESTE = false;
    if (level_._playerATRAIESTE) level_.lose(LevelState::Loss::Caught);
    level_._playerATRAIESTE = false;
    return;
  }
  if (!level_._playerATRAIESTE || level_._playerAFINISH) return;

  bool finished = false;
  if (key_left) {
    finished = move(0, -1, "left");
  } else if (key_right) {
    finished = move(0, 1, "right");
  } else if (key_up) {
    finished = move(-1, 0, "up");
  } else if (key_down) {
    finished = move(1, 0, "down");
  } else if (space_down) {
    layBomb();
  }
  if (!finished) runtime().after(weak_from_this(), kRearmMs, [this] { reactivateENTER_FRAME(); });
}

void playerA::findPlayerAintoBoardArray() {
  findMark(board, kMark, i_tempNR_TOfindPlayerAintoBoardArray, j_tempNR_TOfindPlayerAintoBoardArray);
}

bool playerA::move(int di, int dj, const char* label) {
  if (character) character->gotoAndPlay(label);
  findPlayerAintoBoardArray();
  stepInto(*this, board, level_.level, kMark, kStepSeconds, i_tempNR_TOfindPlayerAintoBoardArray,
           j_tempNR_TOfindPlayerAintoBoardArray, di, dj);

  const int ci = i_tempNR_TOfindPlayerAintoBoardArray;
  const int cj = j_tempNR_TOfindPlayerAintoBoardArray;
  const LevelState& lv = level_;
  if (ci == lv.pozitiaThunder_InArray_cumArVeniY && cj == lv.pozitiaThunder_InArray_cumArVeniX &&
      !lv._thunderAFostLuat)
    level_.takePowerUp();
  if (ci == lv.pozitiaKEY_InArray_cumArVeniY && cj == lv.pozitiaKEY_InArray_cumArVeniX && !aiLuatDejaKEY) {
    aiLuatDejaKEY = true;
    level_.takeKey();
  } else if (ci == lv.pozitiaDOORS_InArray_cumArVeniY && cj == lv.pozitiaDOORS_InArray_cumArVeniX &&
             aiLuatDejaKEY) {
    finish();
    return true;
  }
  return false;
}

void playerA::finish() {
  level_._playerAFINISH = true;
  runtime().after(weak_from_this(), kFinishDelayMs, [this] {
    std::weak_ptr<playerA> self = std::static_pointer_cast<playerA>(shared_from_this());
    runtime().tween(shared_from_this(), kShrinkSeconds,
                    {{rt::TweenProp::X, x + kCellPx / 2.0},
                     {rt::TweenProp::Y, y + kCellPx / 2.0},
                     {rt::TweenProp::ScaleX, 0.1},
                     {rt::TweenProp::ScaleY, 0.1}},
                    [self] {
                      auto p = self.lock();
                      if (!p) return;
                      p->level_._enemyATRAIESTE = false;
                      p->level_._enemyBTRAIESTE = false;
                      p->level_._enemyCTRAIESTE = false;
                      p->park();
                    });
  });
}

void playerA::layBomb() {
  if (bombaInCursDeExplozie) return;
  level_.addBomb(std::make_shared<bomb>(runtime(), level_));
  bombaInCursDeExplozie = true;
  level_.countBomb -= 1;
  // The last bomb of the budget keeps laying blocked for the rest of the level.
  if (level_.countBomb != 0)
    runtime().after(weak_from_this(), kBombBlockMs, [this] { bombaInCursDeExplozie = false; });
}

void playerA::reactivateENTER_FRAME() {
  if (!level_._playerATRAIESTE) return;
  key_left = key_right = key_up = key_down = space_down = false;
  arm();
  walkOn();
}

void playerA::walkOn() {
  // An arrow still held (a key, the last pressed of them, else a pad button under the finger)
  // is a press at this re-arm: held, the figure walks a step per re-arm. A held bomb key or
  // button laid its one bomb when it went down.
  if (const int code = runtime().lastHeld({37, 38, 39, 40}); code != 0 && hasKeyboard()) {
    KeyDown(code);
    return;
  }
  rt::DisplayObject* finger = runtime().pressedObject();
  for (std::size_t i = kFirstPadArrow; i < padButtons_.size(); ++i) {
    rt::DisplayObject* button = padButtons_[i].object();
    if (!button || !finger) continue;
    for (rt::DisplayObject* o = finger; o; o = o->parent())
      if (o == button) {
        keyControl(rt::TapEvent{button, button});
        return;
      }
  }
}

void playerA::park() {
  // A zero-length tween of x and y ends whatever tween is moving them (a step or the shrink).
  runtime().tween(shared_from_this(), 0, {{rt::TweenProp::X, 0}, {rt::TweenProp::Y, 0}});
  x = 0;
  y = 0;
  visible = false;
}

}  // namespace game
