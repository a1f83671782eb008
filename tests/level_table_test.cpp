/*
 * Checks the level table in two ways: each row's numbers against a separately written list, and
 * each board as a map that can be played. The fixture runs once per entry of that list and fetches
 * the row by level number, so the map tests read the real table and take only the cell counts from
 * the list. Reachability rests on one flood fill, used with two rules: free cells only, for what
 * can be walked at the start, and anything but wall, for what blasting can open. Plain tests at
 * the end cover numbers outside the table and which levels share a board.
 */
#include "level/level_table.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using Cell = std::pair<int, int>;

// The three cell counts of an entry must add up to the whole board of 10 by 14 cells: 52 + 59 + 29
// = 140 for level 1. unlockValue is the next level's number, except in level 9, where it stays 9.
struct Expected {
  int number;
  int seconds;
  int bombs;
  bool powerUp;
  bool walkerA, walkerB, walkerC;
  bool turret;
  int unlockValue;
  int freeCells, wallCells, brickCells;
};

// The intended design of each level, written out independently of the table.
constexpr std::array<Expected, kLevelCount> kExpected{{
    {1, 120, 25, false, false, false, false, false, 2, 52, 59, 29},
    {2, 90, 15, true, false, false, false, false, 3, 52, 59, 29},
    {3, 90, 20, true, true, false, false, false, 4, 53, 59, 28},
    {4, 90, 20, true, true, true, true, false, 5, 53, 59, 28},
    {5, 90, 20, true, false, true, false, true, 6, 52, 59, 29},
    {6, 90, 20, true, true, true, true, true, 7, 52, 58, 30},
    {7, 110, 20, true, true, true, true, true, 8, 52, 59, 29},
    {8, 120, 20, true, true, true, true, true, 9, 52, 59, 29},
    {9, 90, 20, true, true, true, true, true, 9, 44, 67, 29},
}};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << "level " << e.number;
}

int at(const Layout& l, Cell c) {
  return l[c.first][c.second];
}
Cell cellOf(BoardCell b) {
  return {b.row, b.col};
}

// Cells reachable from `from` by 4-neighbour steps through cells that `passable` accepts.
template <typename Pred>
std::set<Cell> reach(const Layout& l, Cell from, Pred passable) {
  // The start cell goes in untested, so it is part of the result even when passable would refuse
  // it.
  std::set<Cell> seen{from};
  std::queue<Cell> todo;
  todo.push(from);
  while (!todo.empty()) {
    auto [r, c] = todo.front();
    todo.pop();
    for (auto [dr, dc] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      Cell n{r + dr, c + dc};
      // The bounds test has to come before at(), which indexes the layout unchecked.
      if (n.first < 0 || n.first >= kBoardRows || n.second < 0 || n.second >= kBoardCols) continue;
      // Cells are marked as seen when they are queued, not when they are taken out, so none is
      // queued twice and the loop ends.
      if (!passable(at(l, n)) || seen.count(n)) continue;
      seen.insert(n);
      todo.push(n);
    }
  }
  return seen;
}

std::set<Cell> overFree(const Layout& l, Cell from) {
  return reach(l, from, [](int v) { return v == kFree; });
}
std::set<Cell> overNonWall(const Layout& l, Cell from) {
  return reach(l, from, [](int v) { return v != kWall; });
}

std::string render(const Layout& l) {
  std::string s;
  for (const auto& row : l) {
    // A value outside the three kinds prints as a question mark, so the map stays readable when
    // the value check itself fails.
    for (int v : row) s += v == kFree ? '.' : v == kWall ? '#' : v == kBrick ? '=' : '?';
    s += '\n';
  }
  return s;
}

class LevelLayoutTest : public ::testing::TestWithParam<Expected> {
 protected:
  const LevelRow& row() const { return levelRow(GetParam().number); }
  const Layout& layout() const { return *row().layout; }
  // Printed on failure so the offending map is visible at once.
  std::string map() const { return "level " + std::to_string(GetParam().number) + "\n" + render(layout()); }
  // Goes by the flags in the table's row, not by those in kExpected; RowHoldsTheLevelParameters is
  // what ties the two together.
  std::vector<Cell> walkersAdded() const {
    std::vector<Cell> out;
    if (row().walkerA) out.push_back(cellOf(kWalkerAStart));
    if (row().walkerB) out.push_back(cellOf(kWalkerBStart));
    if (row().walkerC) out.push_back(cellOf(kWalkerCStart));
    return out;
  }
};

TEST_P(LevelLayoutTest, RowHoldsTheLevelParameters) {
  const Expected& e = GetParam();
  const LevelRow& r = row();
  EXPECT_EQ(r.number, e.number);
  EXPECT_EQ(r.seconds, e.seconds);
  EXPECT_EQ(r.bombs, e.bombs);
  EXPECT_EQ(r.powerUp, e.powerUp);
  EXPECT_EQ(r.walkerA, e.walkerA);
  EXPECT_EQ(r.walkerB, e.walkerB);
  EXPECT_EQ(r.walkerC, e.walkerC);
  EXPECT_EQ(r.turret, e.turret);
  EXPECT_EQ(r.unlockValue, e.unlockValue);
  // layout() dereferences this pointer, so the map tests depend on it being set.
  ASSERT_NE(r.layout, nullptr);
}

TEST_P(LevelLayoutTest, HoldsOnlyCellValuesInTheExpectedCounts) {
  const Expected& e = GetParam();
  std::array<int, 3> count{};
  for (const auto& cells : layout()) {
    for (int v : cells) {
      // The value is used as an index into a three-element array just below. ASSERT leaves the
      // test on a bad value, before that index is used.
      ASSERT_TRUE(v == kFree || v == kWall || v == kBrick) << "value " << v << "\n" << map();
      ++count[v];
    }
  }
  EXPECT_EQ(count[kFree], e.freeCells) << map();
  EXPECT_EQ(count[kWall], e.wallCells) << map();
  EXPECT_EQ(count[kBrick], e.brickCells) << map();
}

// Movers and blasts read neighbours without bounds checks; only an all-wall border keeps them inside.
TEST_P(LevelLayoutTest, BorderIsAllWall) {
  for (int r = 0; r < kBoardRows; ++r) {
    for (int c = 0; c < kBoardCols; ++c) {
      bool border = r == 0 || r == kBoardRows - 1 || c == 0 || c == kBoardCols - 1;
      if (border) {
        EXPECT_EQ(at(layout(), {r, c}), kWall) << "cell " << r << "," << c << "\n" << map();
      }
    }
  }
}

TEST_P(LevelLayoutTest, StartDoorAndAddedWalkerCellsAreFree) {
  EXPECT_EQ(at(layout(), cellOf(kPlayerStart)), kFree) << map();
  EXPECT_EQ(at(layout(), cellOf(kDoorCell)), kFree) << map();
  for (Cell w : walkersAdded()) {
    EXPECT_EQ(at(layout(), w), kFree) << "walker cell " << w.first << "," << w.second << "\n" << map();
  }
}

// The figure's first bomb at the start blasts its own cell and the four neighbours: it must have a free
// neighbour to step to and, beyond that, a free cell outside the blast to wait in.
TEST_P(LevelLayoutTest, FigureCanLeaveItsFirstBomb) {
  const Layout& l = layout();
  Cell s = cellOf(kPlayerStart);
  // Only the right and lower neighbours are accepted as the first step, while the blast set below
  // holds all four arms.
  EXPECT_TRUE(at(l, {s.first, s.second + 1}) == kFree || at(l, {s.first + 1, s.second}) == kFree) << map();
  std::set<Cell> cross{
      s, {s.first - 1, s.second}, {s.first + 1, s.second}, {s.first, s.second - 1}, {s.first, s.second + 1}};
  bool safeCell = false;
  // The region found from the start includes the start itself, so at least one of its cells must
  // lie outside the five blast cells. A pocket made only of the start and its neighbours fails.
  for (Cell c : overFree(l, s)) safeCell = safeCell || !cross.count(c);
  EXPECT_TRUE(safeCell) << map();
}

// Any brick may hide the key, so every brick (and the door) must be reachable once bricks are blasted.
TEST_P(LevelLayoutTest, EveryBrickAndTheDoorAreReachableByBlasting) {
  const Layout& l = layout();
  // Bricks count as passable here, which gives the area left open once they have all been blasted.
  std::set<Cell> region = overNonWall(l, cellOf(kPlayerStart));
  int bricks = 0;
  for (int r = 0; r < kBoardRows; ++r) {
    for (int c = 0; c < kBoardCols; ++c) {
      if (l[r][c] != kBrick) continue;
      ++bricks;
      EXPECT_TRUE(region.count({r, c})) << "brick " << r << "," << c << " cut off\n" << map();
    }
  }
  // On a board without bricks the loop above would check nothing and still pass.
  EXPECT_GE(bricks, 1) << map();
  EXPECT_TRUE(region.count(cellOf(kDoorCell))) << map();
}

TEST_P(LevelLayoutTest, DoorNeedsAtLeastOneBlast) {
  // Door and start are both free cells and the test above joins them through non-wall cells, so
  // what parts them here can only be bricks.
  EXPECT_FALSE(overFree(layout(), cellOf(kPlayerStart)).count(cellOf(kDoorCell))) << map();
}

// A walker that could walk straight to the start would catch the figure before it has laid a bomb.
TEST_P(LevelLayoutTest, AddedWalkersAreWalledOffFromTheStart) {
  std::set<Cell> open = overFree(layout(), cellOf(kPlayerStart));
  for (Cell w : walkersAdded()) {
    EXPECT_FALSE(open.count(w)) << "walker cell " << w.first << "," << w.second << "\n" << map();
  }
}

// The generator turns the test suffixes into Level1 to Level9 in place of the default running
// index, so a failure names its level.
INSTANTIATE_TEST_SUITE_P(AllLevels, LevelLayoutTest, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return "Level" + std::to_string(info.param.number); });

TEST(LevelTableTest, LevelsOutsideOneToNineAreRejected) {
  // 0 and 10 are the nearest numbers on either side of the valid range.
  for (int n : {0, -1, 10, 100}) EXPECT_THROW(levelRow(n), std::out_of_range) << n;
}

TEST(LevelTableTest, LevelPairsShareALayoutAndTheRestAreSevenDistinctBoards) {
  // Shared boards are compared by pointer: both rows must refer to the same object.
  EXPECT_EQ(levelRow(1).layout, levelRow(2).layout);
  EXPECT_EQ(levelRow(3).layout, levelRow(4).layout);
  std::vector<const Layout*> own;
  for (int n : {1, 3, 5, 6, 7, 8, 9}) own.push_back(levelRow(n).layout);
  for (std::size_t i = 0; i < own.size(); ++i) {
    for (std::size_t j = i + 1; j < own.size(); ++j) {
      // Contents are compared here, not pointers, so a board copied into a second object is caught
      // too. Seven boards give 21 pairs.
      EXPECT_NE(*own[i], *own[j]) << "layouts " << i << " and " << j << " are the same board";
    }
  }
}

}  // namespace
}  // namespace game
