// Bombs: the fuse, the standard blast's clips, hits and brick clearing, the double blast's two
// rings, and a bomb whose figure died before its fuse ran out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "actors_fixture.h"

namespace {

using actors_fixture::Board;

// Row 4, column 6 leaves two free cells on each side inside the border walls, so even the two-cell
// reach of the double blast ends on the board: rows 2 to 6, columns 4 to 8.
constexpr int kI = 4, kJ = 6;                     // the bomb's cell in most tests
// x comes from the column and y from the row, so the cell (4, 6) has its corner at x 300, y 200.
constexpr double kX = 50.0 * kJ, kY = 50.0 * kI;  // its corner

// Corners of the blast clips now on the level, in child order, which is also drawing order. Tests
// that care about the order compare this vector as it is; the others put it into a set or take its
// size.
std::vector<std::pair<double, double>> poofs(const game::LevelController& lc) {
  std::vector<std::pair<double, double>> v;
  for (const auto& c : lc.children())
    if (c->className() == "poof") v.emplace_back(c->x, c->y);
  return v;
}
int countOf(const game::LevelController& lc, const std::string& cls) {
  int n = 0;
  for (const auto& c : lc.children()) n += c->className() == cls;
  return n;
}
// A cleared brick: free ground, and its cell tile a frame-1 tile sent to the very bottom, so
// that only tiles cleared after it lie beneath it.
bool cleared(const game::LevelController& lc, int r, int c) {
  auto tile = std::dynamic_pointer_cast<rt::Clip>(lc.childNamed(game::LevelController::brickName(r, c)));
  // The null check has to come before the tile is read: the lookup may find nothing, and the cast
  // gives null for a child that is not a clip.
  if (lc.level[r][c] != 0 || !tile || tile->currentFrame() != 1 || tile->isPlaying()) return false;
  if (tile->x != 50.0 * c || tile->y != 50.0 * r) return false;
  const auto index = static_cast<std::size_t>(lc.childIndex(tile.get()));
  // Everything beneath the tile must itself be a cleared brick tile. A key, a figure or a brick
  // still standing at a lower index fails the check; a tile at index 0 passes without a
  // comparison.
  for (std::size_t k = 0; k < index; ++k) {
    auto below = std::dynamic_pointer_cast<rt::Clip>(lc.children()[k]);
    if (!below || below->className() != "brick" || below->currentFrame() != 1 ||
        below->name.rfind("_brick", 0) != 0)
      return false;
  }
  return true;
}

// The figure stands out of every blast's reach, alive, unless a test moves it.
struct BombBoard : Board {
  // The bomb takes its cell from the figure, so the figure must stand on (r, c) while the bomb is
  // made and can be moved off only afterwards. A test that wants the figure elsewhere places it
  // after this call, or the move to (8, 1) would undo it.
  std::shared_ptr<game::bomb> lay(int r = kI, int c = kJ) {
    auto b = bombAt(r, c);
    placeFigure(8, 1);
    return b;
  }
};

// Each pair of waits (2999 + 1, then 999 + 1) pins an event to its exact millisecond: the blast at
// 3000, the clean-up at 4000. Holding b keeps the bomb readable after the level has dropped it.
TEST(Bomb, SetUpCopiesTheFigureAndTheFuseRunsThreeSeconds) {
  BombBoard t;
  auto b = t.lay();
  EXPECT_EQ(b->x, kX);
  EXPECT_EQ(b->y, kY);
  EXPECT_EQ(b->i_position, kI);
  EXPECT_EQ(b->j_position, kJ);
  EXPECT_EQ(t.lc->level[kI][kJ], 0) << "laying leaves the grid alone";
  t.g.wait(2999);
  EXPECT_TRUE(b->visible);
  EXPECT_TRUE(poofs(*t.lc).empty());
  // Reading the sounds also uses them up, so the count taken after the blast starts from here.
  EXPECT_EQ(t.started("explodeSound"), 0);
  t.g.wait(1);
  EXPECT_FALSE(b->visible);
  EXPECT_EQ(t.started("explodeSound"), 1);
  EXPECT_EQ(poofs(*t.lc).size(), 5u);
  t.g.wait(999);
  EXPECT_EQ(b->parent(), t.lc.get()) << "hidden, until the clean-up";
  EXPECT_EQ(poofs(*t.lc).size(), 5u);
  t.g.wait(1);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_TRUE(poofs(*t.lc).empty());
}

TEST(Bomb, StandardBlastPlacesClipsOnOpenCellsAndClearsBricks) {
  // Neighbours right, left, down, up: '#' wall, 'B' brick, '.' free; the clips expected, in the
  // order added, as offsets from the bomb.
  using Offsets = std::vector<std::pair<double, double>>;
  // Offsets in pixels; y grows downwards, so up is the negative one.
  const std::pair<double, double> C{0, 0}, L{-50, 0}, R{50, 0}, U{0, -50}, D{0, 50};
  struct Case {
    const char* rldu;
    Offsets clips;
  } cases[] = {
      {"##..", {C, U, D}},       {"##BB", {C, U, D}},       {"..##", {C, L, R}}, {"B.##", {C, L, R}},
      {".###", {C, R}},          {"#.#.", {C, L, U}},       {"#B#B", {C, L, U}}, {"...#", {C, L, R, D}},
      {"....", {C, L, R, U, D}}, {"BBBB", {C, L, R, U, D}},
  };
  // Same order as the letters of a case: right, left, down, up. "#.#." thus walls off (4, 7) and
  // (5, 6), leaving clips at the centre, left and up.
  const std::pair<int, int> at[] = {{kI, kJ + 1}, {kI, kJ - 1}, {kI + 1, kJ}, {kI - 1, kJ}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rldu);
    BombBoard t;
    for (int k = 0; k < 4; ++k)
      t.set(at[k].first, at[k].second, c.rldu[k] == '#' ? 1 : c.rldu[k] == 'B' ? 2 : 0);
    t.lay();
    t.g.wait(3000);
    // Taking off the bomb's corner turns positions into offsets: a clip at (350, 200) becomes (50,
    // 0), which is R. The vectors are then compared whole, so a clip too many or in another order
    // fails too.
    Offsets got;
    for (auto [x, y] : poofs(*t.lc)) got.emplace_back(x - kX, y - kY);
    EXPECT_EQ(got, c.clips);
    for (int k = 0; k < 4; ++k) {
      auto [r, col] = at[k];
      if (c.rldu[k] == 'B') {
        EXPECT_TRUE(cleared(*t.lc, r, col)) << k;
      }
      if (c.rldu[k] == '#') {
        EXPECT_EQ(t.lc->level[r][col], 1) << k;
      }
    }
  }
}

// The bricks lie at (4, 8) and (2, 6) with free ground before them, so nothing but the one-cell
// reach of the standard blast spares them.
TEST(Bomb, StandardBlastLeavesABrickTwoCellsAwayAlone) {
  BombBoard t;
  t.set(kI, kJ + 2, 2);
  t.set(kI - 2, kJ, 2);
  t.lay();
  t.g.wait(3000);
  EXPECT_EQ(t.lc->level[kI][kJ + 2], 2);
  EXPECT_EQ(t.lc->level[kI - 2][kJ], 2);
  EXPECT_EQ(poofs(*t.lc).size(), 5u);
}

TEST(Bomb, ClearingABrickUncoversWhatLayUnderIt) {
  BombBoard t;
  t.g.wait(3500);  // the key shows by now
  auto key = t.lc->childNamed("_key");
  ASSERT_TRUE(key);
  // Stand the bomb next to the cell the key was hidden under, a brick.
  const int r = static_cast<int>(key->y / 50), c = static_cast<int>(key->x / 50);
  // This rewrites the grid values and leaves the drawn tiles where they are. It must run before
  // the brick is set, or it would turn that cell back into free ground.
  t.room();
  t.set(r, c, 2);
  // The bomb goes to the left of the key, except in column 1, where the left neighbour is the
  // border wall: a key in column 5 gets its bomb in column 4, one in column 1 in column 2.
  const int br = r, bc = c == 1 ? 2 : c - 1;
  t.lay(br, bc);
  // Kept across the blast to show that the old tile leaves the level, while the tile found under
  // the same name afterwards is a different one.
  auto tileBefore = t.lc->childNamed(game::LevelController::brickName(r, c));
  ASSERT_GT(t.lc->childIndex(tileBefore.get()), t.lc->childIndex(key.get())) << "hidden at first";
  t.g.wait(3000);
  EXPECT_TRUE(cleared(*t.lc, r, c));
  EXPECT_EQ(tileBefore->parent(), nullptr);
  EXPECT_EQ(key->parent(), t.lc.get());
  EXPECT_EQ(key->x, 50.0 * c);
  EXPECT_EQ(key->y, 50.0 * r);
  // No tile of its cell is drawn over it any more.
  for (const auto& ch : t.lc->children()) {
    if (ch->className() != "brick") continue;
    if (ch->x == key->x && ch->y == key->y) {
      EXPECT_LT(t.lc->childIndex(ch.get()), t.lc->childIndex(key.get())) << ch->name;
    }
  }
}

TEST(Bomb, TheFigureOnOrNextToTheBombDies) {
  const std::pair<int, int> spots[] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  for (auto [dr, dc] : spots) {
    SCOPED_TRACE(std::to_string(dr) + "," + std::to_string(dc));
    BombBoard t;
    auto& f = t.play();
    // Laying sends the figure to (8, 1), so its place beside the bomb has to be set after this.
    t.lay();
    t.placeFigure(kI + dr, kJ + dc);
    t.g.wait(3000);
    EXPECT_FALSE(t.lc->_playerATRAIESTE);
    // A hit figure is sent to the corner (0, 0), which none of the tried cells shares.
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 0);
    EXPECT_FALSE(f.visible);
    EXPECT_FALSE(t.keyboardArmed());
    t.g.key(38);
    EXPECT_EQ(f.y, 0) << "key presses no longer reach it";
    EXPECT_EQ(t.lc->loss, game::LevelState::Loss::Blasted) << "what the level tells when it ends";
  }
}

TEST(Bomb, TheFigureStandingOnItsBombStaysInSight) {
  BombBoard t;
  t.play();
  // The bomb is laid without the helper that moves the figure away, since here the figure has to
  // stay on it.
  auto b = t.bombAt(kI, kJ);  // laid under the figure, above it in drawing order
  ASSERT_GT(t.lc->childIndex(b.get()), t.lc->childIndex(t.lc->_playerA.get()));
  // Reads the alpha of the bomb's first child, the picture on show, because the loop returns in
  // its first round.
  auto shownAlpha = [&] {
    for (const auto& c : b->children()) return c->alpha;
    return -1.0;
  };
  EXPECT_LT(shownAlpha(), 0.6) << "see-through while the figure stands on it";
  // Six waits of 84 ms make 504 ms, well within the fuse, so the bomb is still whole when the
  // figure steps off.
  for (int f = 0; f < 6; ++f) {  // on every picture of its timeline
    t.g.wait(84);
    EXPECT_LT(shownAlpha(), 0.6) << "frame " << b->currentFrame();
  }
  t.placeFigure(kI - 1, kJ);
  t.g.wait(84);
  EXPECT_EQ(shownAlpha(), 1) << "whole once the figure has stepped off";
}

// With the bomb at (4, 6) these are (5, 7), (3, 7), (4, 8) and (2, 6): the nearest cells just
// outside the cross of the standard blast.
TEST(Bomb, TheFigureDiagonallyOrTwoAwayLives) {
  const std::pair<int, int> spots[] = {{1, 1}, {-1, 1}, {0, 2}, {-2, 0}};
  for (auto [dr, dc] : spots) {
    BombBoard t;
    t.play();
    t.lay();
    t.placeFigure(kI + dr, kJ + dc);
    t.g.wait(3000);
    EXPECT_TRUE(t.lc->_playerATRAIESTE) << dr << "," << dc;
    EXPECT_TRUE(t.lc->_playerA->visible);
  }
}

// The brick on the right shows that the grid is spared as well. The bomb's removal must not hang
// on the sound, hence the run with effects off.
TEST(Bomb, AFigureDeadBeforeTheFuseLeavesOnlyTheSound) {
  for (bool effects : {true, false}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    BombBoard t;
    t.shell->soundFxBoolean = effects;
    t.set(kI, kJ + 1, 2);
    auto b = t.lay();
    t.g.wait(1000);
    t.lc->_playerATRAIESTE = false;  // a walker got the figure
    t.g.wait(2000);
    EXPECT_EQ(t.started("explodeSound"), effects ? 1 : 0);
    EXPECT_EQ(b->parent(), nullptr) << "removed at once";
    EXPECT_TRUE(poofs(*t.lc).empty());
    EXPECT_EQ(t.lc->level[kI][kJ + 1], 2);
  }
}

TEST(Bomb, ATimeOutBeforeTheFuseLeavesOnlyTheSound) {
  // A whole game instead of the drawn board, because the end of the level has to come from its
  // running clock.
  testing_support::Game g;
  // The folder must exist first, since opening a file stream does not create it. The stream is a
  // temporary, so the file is written and closed by the end of its statement.
  std::filesystem::create_directories(g.documents() / "gravok");
  std::ofstream(g.documents() / "gravok" / "level.txt") << "9";
  auto* lc = g.playLevel(1);
  ASSERT_NE(lc, nullptr);
  ASSERT_TRUE(lc->_playerA->parent());
  g.key(32);
  // Space took one of the 25 bombs. Without this check, the absence of clips at the end could
  // simply mean that no bomb was laid.
  ASSERT_EQ(lc->countBomb, 24);
  g.events();
  g.tap("_level1/_backToMenu");  // the next tick ends the level as a time-out
  // The two waits add up to the 3000 ms fuse, and the figure must be dead by the middle of it,
  // before the bomb goes off.
  g.wait(1500);
  ASSERT_FALSE(lc->_playerATRAIESTE);
  g.wait(1500);
  int explosions = 0;
  for (const auto& e : g.events()) explosions += e["kind"] == "sound" && e["name"] == "explodeSound";
  EXPECT_EQ(explosions, 1);
  EXPECT_TRUE(poofs(*lc).empty());
  EXPECT_EQ(countOf(*lc, "bomb"), 0);
}

// The flag changes 2000 ms into the fuse and still counts, so the kind of blast is settled after
// laying. Nine clips are the centre and two in each of four directions.
TEST(Bomb, APowerUpTakenAfterLayingMakesThatBombDouble) {
  BombBoard t;
  t.lay();
  t.g.wait(2000);
  t.lc->_thunderAFostLuat = true;
  t.g.wait(1000);
  EXPECT_EQ(poofs(*t.lc).size(), 9u);
}

TEST(Bomb, WalkingIntoTheClipsAfterwardsHurtsNobody) {
  BombBoard t;
  auto& f = t.play();
  t.lay();
  // Figure at (4, 8), walker at (2, 6): both two cells from the bomb, out of the standard blast
  // but right beside its outer clips.
  t.placeFigure(kI, kJ + 2);
  auto& w = t.placeWalker(*t.lc->_enemyA, kI - 2, kJ);
  t.g.wait(3000);
  ASSERT_EQ(poofs(*t.lc).size(), 5u);
  t.g.key(37);    // into the right-hand clip
  w.walkFrom(4);  // down into the upper clip
  // Less than the 1000 ms the clips last, so both moves happen while the clips are still there, as
  // the last count confirms.
  t.g.wait(900);
  EXPECT_TRUE(t.lc->_playerATRAIESTE);
  EXPECT_TRUE(f.visible);
  EXPECT_TRUE(t.lc->_enemyATRAIESTE);
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(poofs(*t.lc).size(), 5u);
}

TEST(Bomb, EveryWalkerHitStartsTheSound) {
  BombBoard t;
  t.lay();
  Board::standWalker(*t.lc->_enemyA, kI, kJ - 1);
  Board::standWalker(*t.lc->_enemyC, kI + 1, kJ);
  t.lc->_enemyB->x = 50.0 * (kJ + 1) + 30;  // beyond the right clip's collision point
  t.lc->_enemyB->y = kY;
  t.g.wait(3000);
  EXPECT_FALSE(t.lc->_enemyATRAIESTE);
  EXPECT_FALSE(t.lc->_enemyCTRAIESTE);
  EXPECT_TRUE(t.lc->_enemyBTRAIESTE);
  EXPECT_FALSE(t.lc->_enemyA->visible);
  EXPECT_TRUE(t.lc->_enemyB->visible);
  EXPECT_EQ(t.lc->_enemyA->x, 50.0 * (kJ - 1)) << "a hit walker is not moved";
  EXPECT_EQ(t.started("zombiePain"), 2);
  EXPECT_TRUE(t.lc->_playerATRAIESTE);
  // Each walker that went down shows it where it stood, for a moment.
  std::vector<std::pair<double, double>> falls;
  for (const auto& c : t.lc->children())
    if (c->className() == "walkerFall") falls.emplace_back(c->x, c->y);
  // The falls come in the order walker A, then C: (250, 200) left of the bomb and (300, 250) below
  // it.
  EXPECT_EQ(falls, (std::vector<std::pair<double, double>>{{50.0 * (kJ - 1), kY}, {kX, 50.0 * (kI + 1)}}));
  t.g.wait(1100);
  EXPECT_EQ(countOf(*t.lc, "walkerFall"), 0);
}

TEST(Bomb, AHitWalkerParksAtItsNextStep) {
  BombBoard t;
  auto& w = t.placeWalker(*t.lc->_enemyB, kI, kJ + 1);
  t.lay();
  // Boxed in, so that its steps keep it on the right-hand neighbour of the bomb.
  t.set(kI, kJ + 2, 1);
  t.set(kI - 1, kJ + 1, 1);
  t.set(kI + 1, kJ + 1, 1);
  // The fourth wall stands on the bomb's own cell; without it the walker could step left and leave
  // the place the test expects.
  t.set(kI, kJ, 1);
  t.g.wait(500);
  w.movesEnemy();  // steps at 500, 1500, 2500, 3500 ms
  // This reaches 2600 ms, just after the step at 2500. The next step is due at 3500, after the
  // blast, so the bomb's cell can be opened again without the walker leaving.
  t.g.wait(2100);
  t.set(kI, kJ, 0);
  t.g.wait(400);  // the fuse ends
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(t.lc->_enemyBTRAIESTE);
  EXPECT_EQ(w.x, 50.0 * (kJ + 1)) << "it keeps its place until its next step";
  // From 3000 to 3499 ms the hit walker is hidden but keeps its place; the last millisecond brings
  // the step that sends it to (0, 0).
  t.g.wait(499);
  EXPECT_EQ(w.x, 50.0 * (kJ + 1));
  t.g.wait(1);
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 0);
}

TEST(Bomb, EffectsOffSilencesBothSounds) {
  BombBoard t;
  t.shell->soundFxBoolean = false;
  t.lay();
  Board::standWalker(*t.lc->_enemyA, kI, kJ);
  t.g.wait(3000);
  EXPECT_FALSE(t.lc->_enemyATRAIESTE);
  EXPECT_EQ(t.started("explodeSound") + t.started("zombiePain"), 0);
}

TEST(DoubleBlast, EachDirectionByItsFirstAndSecondCells) {
  // Per direction: first cell, second cell; whether each gets a clip; the bricks cleared.
  struct Row {
    char first, second;
    bool clipFirst, clipSecond;
  } rows[] = {
      {'#', '.', false, false}, {'#', 'B', false, false}, {'.', '#', true, false}, {'.', '.', true, true},
      {'.', 'B', true, true},   {'B', '#', true, false},  {'B', '.', true, true},  {'B', 'B', true, true},
  };
  // Row step and column step of each direction. The second cell is reached by doubling them: for
  // left, the cells are (4, 5) and (4, 4).
  struct Dir {
    const char* name;
    int di, dj;
  } dirs[] = {{"right", 0, 1}, {"left", 0, -1}, {"down", 1, 0}, {"up", -1, 0}};
  auto value = [](char ch) { return ch == '#' ? 1 : ch == 'B' ? 2 : 0; };
  for (const auto& d : dirs) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(d.name) + " " + row.first + row.second);
      BombBoard t;
      t.lc->_thunderAFostLuat = true;
      // The other three directions walled off, so that only this one shows.
      for (const auto& o : dirs)
        if (&o != &d) t.set(kI + o.di, kJ + o.dj, 1);
      t.set(kI + d.di, kJ + d.dj, value(row.first));
      t.set(kI + 2 * d.di, kJ + 2 * d.dj, value(row.second));
      t.lay();
      t.g.wait(3000);
      // Sets, because this test asks where the clips are and not in what order they were added.
      std::set<std::pair<double, double>> got;
      for (auto [x, y] : poofs(*t.lc)) got.emplace(x - kX, y - kY);
      std::set<std::pair<double, double>> want{{0, 0}};
      // The column step gives x and the row step gives y, the reverse of the grid's index order.
      // For up, the two clips are expected at (0, -50) and (0, -100).
      if (row.clipFirst) want.emplace(50.0 * d.dj, 50.0 * d.di);
      if (row.clipSecond) want.emplace(100.0 * d.dj, 100.0 * d.di);
      EXPECT_EQ(got, want);
      if (row.first == 'B') {
        EXPECT_TRUE(cleared(*t.lc, kI + d.di, kJ + d.dj));
      }
      if (row.second == 'B') {
        // A wall in the first cell shields the brick beyond it.
        if (row.first == '#') {
          EXPECT_EQ(t.lc->level[kI + 2 * d.di][kJ + 2 * d.dj], 2);
        } else {
          EXPECT_TRUE(cleared(*t.lc, kI + 2 * d.di, kJ + 2 * d.dj));
        }
      }
      if (row.second == '#') {
        EXPECT_EQ(t.lc->level[kI + 2 * d.di][kJ + 2 * d.dj], 1);
      }
    }
  }
}

// Counted from laying, the eight arm clips go at 3950 ms and the centre with the bomb at 4200 ms,
// so a double blast stays 200 ms longer than a standard one.
TEST(DoubleBlast, ArmsGoAt950MsAndTheCentreWithTheBomb250MsLater) {
  BombBoard t;
  t.lc->_thunderAFostLuat = true;
  auto b = t.lay();
  t.g.wait(3000);
  ASSERT_EQ(poofs(*t.lc).size(), 9u);
  t.g.wait(949);
  EXPECT_EQ(poofs(*t.lc).size(), 9u);
  t.g.wait(1);
  EXPECT_EQ(poofs(*t.lc), (std::vector<std::pair<double, double>>{{kX, kY}}));
  t.g.wait(249);
  EXPECT_EQ(b->parent(), t.lc.get());
  t.g.wait(1);
  EXPECT_TRUE(poofs(*t.lc).empty());
  EXPECT_EQ(b->parent(), nullptr);
}

TEST(DoubleBlast, ReachesTwoCellsThroughABrickItClears) {
  struct Case {
    const char* who;
    bool figure;
  } cases[] = {{"figure", true}, {"walker", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    BombBoard t;
    t.lc->_thunderAFostLuat = true;
    // The brick at (4, 7) stands between the bomb and the target at (4, 8). It is cleared and does
    // not stop the blast, where a wall would.
    t.set(kI, kJ + 1, 2);
    t.lay();
    if (c.figure)
      t.placeFigure(kI, kJ + 2);
    else
      Board::standWalker(*t.lc->_enemyC, kI, kJ + 2);
    t.g.wait(3000);
    EXPECT_TRUE(cleared(*t.lc, kI, kJ + 1));
    if (c.figure) {
      EXPECT_FALSE(t.lc->_playerATRAIESTE);
      EXPECT_EQ(t.lc->_playerA->x, 0);
    } else {
      EXPECT_FALSE(t.lc->_enemyCTRAIESTE);
      // The target lies in one arm, so it is found once and the sound starts once.
      EXPECT_EQ(t.started("zombiePain"), 1);
    }
  }
}

TEST(DoubleBlast, AWalkerOnTheBombIsFoundByEveryOpenFirstRingDirection) {
  BombBoard t;
  t.lc->_thunderAFostLuat = true;
  t.set(kI - 1, kJ, 1);  // three directions open
  t.lay();
  Board::standWalker(*t.lc->_enemyA, kI, kJ);
  t.g.wait(3000);
  // A hit leaves the walker where it stands, so right, left and down each find it on the bomb's
  // cell and start the sound again: three in all.
  EXPECT_EQ(t.started("zombiePain"), 3);
  EXPECT_FALSE(t.lc->_enemyATRAIESTE);
}

TEST(DoubleBlast, TheFigureIsHitOnceThenLiesOutOfReach) {
  BombBoard t;
  auto& f = t.play();
  t.lc->_thunderAFostLuat = true;
  t.lay();
  // The first hit sends the figure to (0, 0), so the directions checked later no longer find it on
  // the bomb, unlike a walker, which keeps its place.
  t.placeFigure(kI, kJ);
  t.g.wait(3000);
  EXPECT_FALSE(t.lc->_playerATRAIESTE);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  EXPECT_FALSE(f.visible);
}

TEST(DoubleBlast, UncoversTheKeyTwoCellsAway) {
  BombBoard t;
  t.g.wait(3500);
  auto key = t.lc->childNamed("_key");
  ASSERT_TRUE(key);
  const int r = static_cast<int>(key->y / 50), c = static_cast<int>(key->x / 50);
  t.room();
  t.set(r, c, 2);
  t.lc->_thunderAFostLuat = true;
  // Two cells left or right of the key, whichever stays inside the walls.
  const int bc = c >= 3 ? c - 2 : c + 2;
  // A key in column 5 gets the bomb in column 3, one in column 2 in column 4. The cell between
  // them is free, since the grid was redrawn as an empty room, so the blast reaches the brick over
  // the key.
  t.lay(r, bc);
  t.g.wait(3000);
  EXPECT_TRUE(cleared(*t.lc, r, c));
  EXPECT_EQ(key->parent(), t.lc.get());
}

}  // namespace
