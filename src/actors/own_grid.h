#pragma once

// A mover's own position grid: exactly one cell holds the mover's mark.

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace game
