#pragma once

// Walkers A, B and C: wander one cell a second in a random direction and kill the figure on
// contact. One design; the variants differ in start cell and in the alive flag they obey.

#include <array>
#include <cstdint>
#include <memory>

#include "level/board.h"
#include "runtime/runtime.h"

namespace game {

class LevelState;

class enemy : public rt::Clip {
 public:
  enum class Variant { A, B, C };
  enemy(rt::Runtime& runtime, LevelState& level, Variant variant);
  void reflect(rt::Fields& f) override;

  const Variant variant;
  std::shared_ptr<rt::DisplayObject> colisionPointEnemy;
  std::int32_t i_tempNR_TOfindEnemyAintoBoardArray;
  std::int32_t j_tempNR_TOfindEnemyAintoBoardArray;
  bool _left = false, _right = false, _up = false, _down = false;
  int decideEnemyDirectionNumber = 0;
  OwnGrid board{};

  void movesEnemy();
  void findPlayerAintoBoardArray();
  // The direction number for a uniform u in [0, 1): round(3u + 1), halves up.
  static int drawDirection(double u);
  // The tries of one step from direction d (1 left, 2 right, 3 up, 4 down) onward.
  void walkFrom(int d);
  bool& aliveFlag() const;  // this walker's flag on its level

 protected:
  void init() override;

 private:
  void walk();
  void park();
  // Tries one direction: faces it, and steps when the target cell is free ground.
  bool tryDirection(int di, int dj, const char* label);
  BoardCell start() const;
  LevelState& level_;
};

// Walker variants as their own classes, so that each shows under its own name.
std::shared_ptr<enemy> makeEnemyA(rt::Runtime& runtime, LevelState& level);
std::shared_ptr<enemy> makeEnemyB(rt::Runtime& runtime, LevelState& level);
std::shared_ptr<enemy> makeEnemyC(rt::Runtime& runtime, LevelState& level);

}  // namespace game
