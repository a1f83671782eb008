#pragma once

// The board's geometry: its size in cells, the size of a cell on the stage, and the cells that
// are the same on every level. The level, its actors and its bombs all place things by these.

#include <array>

namespace game {

inline constexpr int kBoardRows = 10;
inline constexpr int kBoardCols = 14;
// A cell's side in design pixels; cell (r, c) has its top-left corner at (c, r) times this.
inline constexpr int kCellPx = 50;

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

// A mover's own grid of where it stands: one row short of the board, as the dumps show it.
// The bottom row is wall on every layout, so no mover ever stands there.
inline constexpr int kOwnGridRows = kBoardRows - 1;
using OwnGrid = std::array<std::array<int, kBoardCols>, kOwnGridRows>;

}  // namespace game
