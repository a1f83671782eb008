#pragma once

// A mover's own position grid: exactly one cell holds the mover's mark.

#include <array>
#include <cstddef>
#include <cstdint>

#include "level/board.h"
#include "runtime/runtime.h"

namespace game {

// Scans rows from the top and, within a row, columns from the left; at the first cell holding
// `mark` sets (i, j) to it. Leaves them as they were when no cell holds it.
template <std::size_t Rows, std::size_t Cols>
void findMark(const std::array<std::array<int, Cols>, Rows>& grid, int mark, std::int32_t& i,
              std::int32_t& j) {
  for (std::size_t r = 0; r < Rows; ++r)
    for (std::size_t c = 0; c < Cols; ++c)
      if (grid[r][c] == mark) {
        i = static_cast<std::int32_t>(r);
        j = static_cast<std::int32_t>(c);
        return;
      }
}

// One step of a mover from its cell (i, j) by (di, dj) when the level's grid holds free ground
// there: its picture tweens one cell that way over `seconds`, while its own grid and its
// cell fields move at once. Walls and bricks block; false when it stays.
template <std::size_t Rows, std::size_t Cols, class LevelGrid>
bool stepInto(rt::DisplayObject& mover, std::array<std::array<int, Cols>, Rows>& grid, const LevelGrid& level,
              int mark, double seconds, std::int32_t& i, std::int32_t& j, int di, int dj) {
  const int ti = i + di, tj = j + dj;
  // The own grid has no row 9; the border walls keep a valid board from ever asking for it.
  const bool inside = ti >= 0 && ti < static_cast<int>(Rows) && tj >= 0 && tj < static_cast<int>(Cols);
  if (!inside || level[ti][tj] != 0) return false;
  if (dj != 0)
    mover.runtime().tween(mover.shared_from_this(), seconds, {{rt::TweenProp::X, mover.x + kCellPx * dj}});
  else
    mover.runtime().tween(mover.shared_from_this(), seconds, {{rt::TweenProp::Y, mover.y + kCellPx * di}});
  grid[i][j] = 0;
  grid[ti][tj] = mark;
  i = ti;
  j = tj;
  return true;
}

}  // namespace game
