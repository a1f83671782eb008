#pragma once

// The per-level parameters and the starting boards of the nine levels.

#include <array>

namespace game {

inline constexpr int kBoardRows = 10;
inline constexpr int kBoardCols = 14;

// Cell values: 0 free ground, 1 wall, 2 brick. Row 0 is the top row.
using Layout = std::array<std::array<int, kBoardCols>, kBoardRows>;

inline constexpr int kFree = 0;
inline constexpr int kWall = 1;
inline constexpr int kBrick = 2;

struct BoardCell {
  int row;
  int col;
};

// Cells that are the same on every level; the layouts keep them free where they are used.
inline constexpr BoardCell kPlayerStart{1, 1};
inline constexpr BoardCell kDoorCell{8, 12};
inline constexpr BoardCell kWalkerAStart{6, 3};
inline constexpr BoardCell kWalkerBStart{6, 7};
inline constexpr BoardCell kWalkerCStart{4, 9};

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
