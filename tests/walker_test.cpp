// Walkers: the drawn direction, the tries from it with walls around, the contact test at their
// own step, and when they stop.

#include <gtest/gtest.h>

#include <cmath>

#include "actors_fixture.h"

namespace {

using actors_fixture::Board;

TEST(Walker, DirectionDrawRoundsHalvesUp) {
  struct Case {
    double u;
    int d;
  } cases[] = {
      {0.0, 1},
      {1.0 / 6 - 1e-9, 1},
      {1.0 / 6, 2},  // 3u + 1 = 1.5
      {0.5 - 1e-9, 2},
      {0.5, 3},  // 2.5
      {5.0 / 6 - 1e-9, 3},
      {5.0 / 6, 4},  // 3.5
      {std::nextafter(1.0, 0.0), 4},
  };
  for (const auto& c : cases) EXPECT_EQ(game::enemy::drawDirection(c.u), c.d) << "u = " << c.u;
}

TEST(Walker, VariantsStartOnTheirOwnCells) {
  struct Case {
    std::shared_ptr<game::enemy> game::LevelController::*field;
    const char* cls;
    int r, c;
  } cases[] = {
      {&game::LevelController::_enemyA, "enemy", 6, 3},
      {&game::LevelController::_enemyB, "enemyb", 6, 7},
      {&game::LevelController::_enemyC, "enemyc", 4, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    Board b;
    auto& w = *(b.lc.get()->*c.field);
    EXPECT_EQ(w.className(), c.cls);
    // Boxed in: its first step, taken at set-up, cannot move it.
    for (auto [dr, dc] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) b.set(c.r + dr, c.c + dc, 1);
    b.lc->addChild(b.lc.get()->*c.field);
    EXPECT_EQ(w.x, 50.0 * c.c);
    EXPECT_EQ(w.y, 50.0 * c.r);
    EXPECT_EQ(w.i_tempNR_TOfindEnemyAintoBoardArray, c.r);
    EXPECT_EQ(w.j_tempNR_TOfindEnemyAintoBoardArray, c.c);
    EXPECT_EQ(w.board[c.r][c.c], 8);
    EXPECT_GE(w.decideEnemyDirectionNumber, 1) << "the first step is taken at once";
    EXPECT_TRUE(w.visible);
  }
}

TEST(Walker, TriesFromTheDrawnDirectionOnward) {
  // Neighbours: the walls around the walker at (4, 6), as "LRUD" with '#' wall, 'B' brick,
  // '.' free; where it ends up; the label it ends facing.
  struct Case {
    int drawn;
    const char* around;
    int dr, dc;
    const char* facing;
  } cases[] = {
      {1, "....", 0, -1, "left"}, {1, "#...", 0, 1, "right"}, {1, "##..", -1, 0, "up"},
      {1, "###.", 1, 0, "down"},  {1, "####", 0, 0, "down"},  {1, "B#B.", 1, 0, "down"},
      {2, "....", 0, 1, "right"}, {2, ".#..", -1, 0, "up"},   {2, ".##.", 1, 0, "down"},
      {2, ".###", 0, 0, "down"},  // left is never tried once right was drawn
      {3, "....", -1, 0, "up"},   {3, "..#.", 1, 0, "down"},  {3, "..##", 0, 0, "down"},
      {4, "....", 1, 0, "down"},  {4, "...#", 0, 0, "down"},  {4, "...B", 0, 0, "down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("drawn " + std::to_string(c.drawn) + " around " + c.around);
    Board b;
    auto& w = b.placeWalker(*b.lc->_enemyA, 4, 6);
    const std::pair<int, int> at[] = {{4, 5}, {4, 7}, {3, 6}, {5, 6}};
    for (int k = 0; k < 4; ++k)
      b.set(at[k].first, at[k].second, c.around[k] == '#' ? 1 : c.around[k] == 'B' ? 2 : 0);
    w.walkFrom(c.drawn);
    EXPECT_EQ(w.decideEnemyDirectionNumber, c.drawn);
    EXPECT_EQ(w.currentFrame(), w.frameOfLabel(c.facing));
    EXPECT_EQ(w.i_tempNR_TOfindEnemyAintoBoardArray, 4 + c.dr);
    EXPECT_EQ(w.j_tempNR_TOfindEnemyAintoBoardArray, 6 + c.dc);
    EXPECT_EQ(w.board[4 + c.dr][6 + c.dc], 8);
    if (c.dr != 0 || c.dc != 0) {
      EXPECT_EQ(w.board[4][6], 0);
    }
    b.g.wait(799);
    EXPECT_EQ(w.x == 300 + 50.0 * c.dc && w.y == 200 + 50.0 * c.dr, c.dr == 0 && c.dc == 0)
        << "the step takes 0.8 s";
    b.g.wait(1);
    EXPECT_EQ(w.x, 300 + 50.0 * c.dc);
    EXPECT_EQ(w.y, 200 + 50.0 * c.dr);
  }
}

TEST(Walker, StepsOncePerSecondWhileItsFlagHolds) {
  Board b;
  auto& w = b.placeWalker(*b.lc->_enemyA, 4, 6);
  w.movesEnemy();  // starts its chain
  // Each step plays a walk cycle from a label; the cycle halts at its stop frame well within
  // the second, so a playing timeline at a whole second means a step was just taken.
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    b.g.wait(900);
    EXPECT_FALSE(w.isPlaying());
    b.g.wait(100);
    EXPECT_TRUE(w.isPlaying());
    EXPECT_TRUE(w.visible);
  }
  b.lc->_enemyATRAIESTE = false;
  b.g.wait(1000);
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 0);
  EXPECT_FALSE(w.visible);
  b.g.wait(900);
  EXPECT_FALSE(w.isPlaying());
  b.g.wait(2100);
  EXPECT_FALSE(w.isPlaying()) << "stopped for good";
  EXPECT_EQ(w.x, 0);
}

TEST(Walker, ContactAtItsOwnStepKillsTheFigure) {
  Board b;
  auto& w = b.placeWalker(*b.lc->_enemyB, 4, 6);
  auto& f = b.play();
  b.placeFigure(4, 7);
  f.x = 310;                      // part-way through a step towards the walker
  b.lc->_enemyBTRAIESTE = false;  // contact comes first, whatever its flag
  w.visible = false;
  w.movesEnemy();
  EXPECT_FALSE(b.lc->_playerATRAIESTE);
  EXPECT_FALSE(b.keyboardArmed());
  EXPECT_TRUE(b.padArmed("up")) << "only the keyboard is detached";
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  EXPECT_FALSE(f.visible);
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 0);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(b.lc->_enemyBTRAIESTE);
  EXPECT_TRUE(b.lc->_enemyATRAIESTE) << "the others stop by the figure's death, not by their flags";
  EXPECT_TRUE(b.lc->_enemyCTRAIESTE);
  EXPECT_EQ(b.lc->loss, game::LevelState::Loss::Caught) << "what the level tells when it ends";
}

TEST(Walker, OthersParkAtTheirNextStepAfterTheFiguresDeath) {
  Board b;
  auto& a = b.placeWalker(*b.lc->_enemyA, 6, 3);
  auto& c = b.placeWalker(*b.lc->_enemyC, 4, 9);
  a.movesEnemy();
  c.movesEnemy();
  b.g.wait(500);
  b.lc->_playerATRAIESTE = false;
  b.g.wait(500);
  for (auto* w : {&a, &c}) {
    EXPECT_EQ(w->x, 0);
    EXPECT_EQ(w->y, 0);
    EXPECT_FALSE(w->visible);
  }
  EXPECT_TRUE(b.lc->_enemyATRAIESTE);
}

TEST(Walker, StillKillsTheFigureDuringItsFinish) {
  Board b;
  auto& f = b.play();
  b.placeFigure(8, 11);
  f.aiLuatDejaKEY = true;
  b.g.key(39);  // onto the open door
  ASSERT_TRUE(b.lc->_playerAFINISH);
  b.g.wait(1500);  // shrinking
  auto& w = b.placeWalker(*b.lc->_enemyA, 8, 12);
  w.movesEnemy();
  EXPECT_FALSE(b.lc->_playerATRAIESTE);
  EXPECT_FALSE(f.visible);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  b.g.wait(2000);
  EXPECT_EQ(f.x, 0) << "the shrink does not carry the parked figure back";
  EXPECT_EQ(f.y, 0);
}

TEST(Walker, UnplacedWalkersNeverStepNorTouch) {
  Board b;
  auto& f = b.play();
  b.g.wait(5000);
  for (auto* w : {b.lc->_enemyA.get(), b.lc->_enemyB.get(), b.lc->_enemyC.get()}) {
    EXPECT_EQ(w->parent(), nullptr);
    EXPECT_EQ(w->x, 0);
    EXPECT_EQ(w->y, 0);
    EXPECT_EQ(w->decideEnemyDirectionNumber, 0);
  }
  b.g.key(39);
  EXPECT_TRUE(b.lc->_playerATRAIESTE);
  EXPECT_EQ(f.j_tempNR_TOfindPlayerAintoBoardArray, 2);
}

}  // namespace
