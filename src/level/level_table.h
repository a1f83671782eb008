#pragma once

// The per-level parameters and the starting boards of the nine levels.

#include "level/board.h"

namespace game {

inline constexpr int kLevelCount = 9;

struct LevelRow {
  int number;
  int seconds;
  int bombs;
  bool powerUp;
  bool walkerA, walkerB, walkerC;
  bool turret;
  int unlockValue;  // written to the progress file when the level is won
  const Layout* layout;
};

// Row of level n (1..kLevelCount); throws std::out_of_range for any other n.
const LevelRow& levelRow(int n);

}  // namespace game
