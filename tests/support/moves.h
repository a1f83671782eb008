#pragma once

// Board cells and the four moves with their key codes, for the tests' playing bots.

#include <array>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace testing_support {

struct Cell {
  int r = 0, c = 0;
  bool operator==(const Cell&) const = default;
};

// Left, right, up, down, and the key code of each.
constexpr Cell kDirs[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
constexpr int kKeys[] = {37, 39, 38, 40};

constexpr int kFar = 1 << 20;  // the cost of a cell that cannot be reached

// The cheapest cost of every cell of the 10 x 14 board from `from`, and the cell each is best
// reached from. `step(u, n)` is the cost of a move from u to its neighbour n, or < 0 when that
// move cannot be made.
struct Costs {
  std::array<std::array<int, 14>, 10> cost;
  std::array<std::array<Cell, 14>, 10> prev{};
};
template <class Step>
Costs cheapest(Cell from, Step step) {
  Costs out;
  for (auto& row : out.cost) row.fill(kFar);
  using Item = std::pair<int, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  out.cost[from.r][from.c] = 0;
  open.push({0, from.r * 14 + from.c});
  while (!open.empty()) {
    auto [d, id] = open.top();
    open.pop();
    Cell u{id / 14, id % 14};
    if (d > out.cost[u.r][u.c]) continue;
    for (const auto& dd : kDirs) {
      Cell n{u.r + dd.r, u.c + dd.c};
      const int w = step(u, n);
      if (w < 0 || d + w >= out.cost[n.r][n.c]) continue;
      out.cost[n.r][n.c] = d + w;
      out.prev[n.r][n.c] = u;
      open.push({d + w, n.r * 14 + n.c});
    }
  }
  return out;
}

}  // namespace testing_support
