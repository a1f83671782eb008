#pragma once

// Board cells and the four moves with their key codes, for the tests' playing bots.

namespace testing_support {

struct Cell {
  int r = 0, c = 0;
  bool operator==(const Cell&) const = default;
};

// Left, right, up, down, and the key code of each.
constexpr Cell kDirs[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
constexpr int kKeys[] = {37, 39, 38, 40};

}  // namespace testing_support
