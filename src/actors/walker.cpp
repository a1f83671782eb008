/*
 * Keeps a walker wandering through a timer that renews itself. Once init has placed it, movesEnemy
 * runs: contact with the figure ends the chase, a cleared flag on the level parks the walker, and
 * otherwise it takes a step and books the next call. Only that last path books another, so the
 * others end the chain. The walker's cell is held as one mark in its own grid, and row and column
 * are read back from it before each try.
 */
#include "actors/walker.h"

#include <cmath>

#include "actors/own_grid.h"
#include "actors/player.h"
#include "level/level_state.h"
#include "runtime/fields.h"

namespace game {

namespace {

constexpr rt::Ms kStepMs = 1000;
// Shorter than the 1000 ms between steps, so a step's time has run out before the next one is
// drawn.
constexpr double kStepSeconds = 0.8;
constexpr int kMark = 8;

const char* clipClass(enemy::Variant v) {
  switch (v) {
    case enemy::Variant::A:
      return "enemy";
    case enemy::Variant::B:
      return "enemyb";
    case enemy::Variant::C:
      break;
  }
  return "enemyc";
}

}  // namespace

// The variant must stay declared ahead of the row and column members, because start() reads it
// while they are being initialised.
enemy::enemy(rt::Runtime& runtime, LevelState& level, Variant v)
    : rt::Clip(runtime, clipClass(v)),
      variant(v),
      i_tempNR_TOfindEnemyAintoBoardArray(start().row),
      j_tempNR_TOfindEnemyAintoBoardArray(start().col),
      level_(level) {
  colisionPointEnemy = childNamed("colisionPointEnemy");
}

std::shared_ptr<enemy> makeEnemyA(rt::Runtime& runtime, LevelState& level) {
  return std::make_shared<enemy>(runtime, level, enemy::Variant::A);
}
std::shared_ptr<enemy> makeEnemyB(rt::Runtime& runtime, LevelState& level) {
  return std::make_shared<enemy>(runtime, level, enemy::Variant::B);
}
std::shared_ptr<enemy> makeEnemyC(rt::Runtime& runtime, LevelState& level) {
  return std::make_shared<enemy>(runtime, level, enemy::Variant::C);
}

void enemy::reflect(rt::Fields& f) {
  f.object("colisionPointEnemy", colisionPointEnemy);
  f("i_tempNR_TOfindEnemyAintoBoardArray", i_tempNR_TOfindEnemyAintoBoardArray);
  f("j_tempNR_TOfindEnemyAintoBoardArray", j_tempNR_TOfindEnemyAintoBoardArray);
  f("_left", _left);
  f("_right", _right);
  f("_up", _up);
  f("_down", _down);
  f("decideEnemyDirectionNumber", decideEnemyDirectionNumber);
  f.grid("board", board);
}

BoardCell enemy::start() const {
  switch (variant) {
    case Variant::A:
      return kWalkerAStart;
    case Variant::B:
      return kWalkerBStart;
    case Variant::C:
      break;
  }
  return kWalkerCStart;
}

bool& enemy::aliveFlag() const {
  switch (variant) {
    case Variant::A:
      return level_._enemyATRAIESTE;
    case Variant::B:
      return level_._enemyBTRAIESTE;
    case Variant::C:
      break;
  }
  return level_._enemyCTRAIESTE;
}

// Rounding makes the end values rarer: u below 1/6 gives 1, below 1/2 gives 2, below 5/6 gives 3
// and the rest 4. Left and down thus get a sixth of the draws each, right and up a third each.
int enemy::drawDirection(double u) {
  return static_cast<int>(std::floor(3 * u + 1 + 0.5));
}

void enemy::init() {
  for (auto& row : board) row.fill(0);
  const BoardCell cell = start();
  x = kCellPx * cell.col;
  y = kCellPx * cell.row;
  i_tempNR_TOfindEnemyAintoBoardArray = cell.row;
  j_tempNR_TOfindEnemyAintoBoardArray = cell.col;
  board[cell.row][cell.col] = kMark;
  movesEnemy();
}

void enemy::park() {
  x = 0;
  y = 0;
  visible = false;
}

void enemy::movesEnemy() {
  playerA* figure = level_._playerA.get();
  if (figure && figure->colisionPoint && colisionPointEnemy &&
      colisionPointEnemy->hitTestObject(*figure->colisionPoint)) {
    // Must come before the flag is cleared: a contact after the figure is already down then
    // reports no second loss.
    if (level_._playerATRAIESTE) level_.lose(LevelState::Loss::Caught);
    level_._playerATRAIESTE = false;
    figure->dropKeyboard();
    figure->park();
    park();
    aliveFlag() = false;
    return;
  }
  if (!level_._playerATRAIESTE) {
    park();
    return;
  }
  if (aliveFlag()) {
    walk();
    runtime().after(weak_from_this(), kStepMs, [this] { movesEnemy(); });
    return;
  }
  park();
}

void enemy::findPlayerAintoBoardArray() {
  findMark(board, kMark, i_tempNR_TOfindEnemyAintoBoardArray, j_tempNR_TOfindEnemyAintoBoardArray);
}

bool enemy::tryDirection(int di, int dj, const char* label) {
  gotoAndPlay(label);
  findPlayerAintoBoardArray();
  return stepInto(*this, board, level_.level, kMark, kStepSeconds, i_tempNR_TOfindEnemyAintoBoardArray,
                  j_tempNR_TOfindEnemyAintoBoardArray, di, dj);
}

void enemy::walk() {
  walkFrom(drawDirection(runtime().random()));
}

// The order does not wrap round to left. With d = 3 and up blocked, only down remains to be tried;
// with d = 4 a blocked down leaves no other try until the next call.
void enemy::walkFrom(int d) {
  decideEnemyDirectionNumber = d;
  _left = d == 1;
  _right = d == 2;
  _up = d == 3;
  _down = d == 4;

  // From the drawn direction onward, in the fixed order; a blocked direction hands over to the
  // next, and a blocked down ends the step where the walker stands.
  if (_left) {
    if (tryDirection(0, -1, "left")) return;
    _left = false;
    _right = true;
  }
  if (_right) {
    if (tryDirection(0, 1, "right")) return;
    _right = false;
    _up = true;
  }
  if (_up) {
    if (tryDirection(-1, 0, "up")) return;
    _up = false;
    _down = true;
  }
  if (_down) tryDirection(1, 0, "down");
}

}  // namespace game
