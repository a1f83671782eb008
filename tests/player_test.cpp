// The player figure: the input lock and its re-arm, moves against walls and bricks, taking the
// key and the power-up, the door and the finish, laying bombs within the budget, and the
// contact test at a press.

#include <gtest/gtest.h>

#include "actors_fixture.h"

namespace {

using actors_fixture::Board;

// Codes as the game's key handler compares them: 37 to 40 are the arrow keys, 32 is the space bar,
// which lays a bomb.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kSpace = 32;

// The i field is the row and the j field the column, the same order in which the board is indexed.
// On screen a cell is 50 units wide, so column 5 gives x 250 and row 2 gives y 100.
int cellRow(const game::playerA& f) {
  return f.i_tempNR_TOfindPlayerAintoBoardArray;
}
int cellCol(const game::playerA& f) {
  return f.j_tempNR_TOfindPlayerAintoBoardArray;
}
// Counts the cells holding 9, the figure's own mark. A step has to clear the old cell as it marks
// the new one, so a count of 1 after moves shows that no stale mark was left behind.
int marks(const game::playerA& f) {
  int n = 0;
  for (const auto& row : f.board)
    for (int v : row) n += v == 9;
  return n;
}

TEST(PlayerFigure, SetUpStandsOnTheStartCellWithInputArmed) {
  Board b;
  auto& f = b.play();
  EXPECT_EQ(f.x, 50);
  EXPECT_EQ(f.y, 50);
  EXPECT_EQ(cellRow(f), 1);
  EXPECT_EQ(cellCol(f), 1);
  EXPECT_EQ(f.board[1][1], 9);
  EXPECT_EQ(marks(f), 1);
  EXPECT_EQ(f.character->currentFrame(), 1);
  EXPECT_FALSE(f.character->isPlaying());
  EXPECT_TRUE(b.keyboardArmed());
  for (const char* button : {"putBomb", "up", "down", "left", "righte"}) {
    EXPECT_TRUE(b.padArmed(button)) << button;
    // With mouseChildren off, a tap on the artwork inside a button is reported as a tap on the
    // button itself. The handler goes by the target's name, so a tap reported from an inner part
    // would do nothing.
    EXPECT_FALSE(b.lc->_touchController->getChildByName(button)->mouseChildren) << button;
  }
}

// The cell changes at the press, the drawn position arrives after 300 ms, and input comes back
// after 400 ms. The waits of 100, 200 and 100 ms stop inside the step, at its end and at the
// re-arm.
TEST(PlayerFigure, APressLocksTheInputUntilItsReArm) {
  Board b;
  auto& f = b.play();
  b.placeFigure(4, 4);
  b.g.key(kRight);
  EXPECT_EQ(cellCol(f), 5) << "the new cell counts at once";
  EXPECT_FALSE(b.keyboardArmed());
  EXPECT_FALSE(b.padArmed("down"));
  b.g.wait(100);
  b.g.key(kDown);  // lost, not queued
  b.tapPad("down");
  b.g.wait(200);
  EXPECT_EQ(f.x, 250) << "the 0.3 s step has ended";
  EXPECT_EQ(cellRow(f), 4);
  EXPECT_FALSE(b.keyboardArmed());
  b.g.wait(100);  // 400 ms after the press
  EXPECT_TRUE(b.keyboardArmed());
  EXPECT_TRUE(b.padArmed("down"));
  EXPECT_FALSE(f.key_right) << "the re-arm clears the intent";
  b.g.key(kDown);
  EXPECT_EQ(cellRow(f), 5);
  EXPECT_EQ(cellCol(f), 5);
  // Two steps have been made by now, so this also shows that each cleared the mark it came from.
  EXPECT_EQ(marks(f), 1);
  b.g.wait(300);
  EXPECT_EQ(f.y, 250);
}

TEST(PlayerFigure, EachKeyAndPadButtonStepsItsWay) {
  struct Case {
    int key;
    const char* button;
    int di, dj;
    const char* label;
  } cases[] = {
      {kLeft, "left", 0, -1, "left"},
      {kRight, "righte", 0, 1, "right"},
      {kUp, "up", -1, 0, "up"},
      {kDown, "down", 1, 0, "down"},
  };
  for (const auto& c : cases) {
    // Keyboard and pad have to give the same result, and each run gets a fresh board so that no
    // lock or position carries over.
    for (bool byPad : {false, true}) {
      SCOPED_TRACE(std::string(c.button) + (byPad ? " by pad" : " by key"));
      Board b;
      auto& f = b.play();
      b.placeFigure(4, 6);
      if (byPad)
        b.tapPad(c.button);
      else
        b.g.key(c.key);
      EXPECT_EQ(cellRow(f), 4 + c.di);
      EXPECT_EQ(cellCol(f), 6 + c.dj);
      EXPECT_EQ(f.board[4 + c.di][6 + c.dj], 9);
      EXPECT_EQ(f.character->currentFrame(), f.character->frameOfLabel(c.label));
      EXPECT_TRUE(f.character->isPlaying());
      b.g.wait(300);
      // The step has ended by now, so the drawn corner must match the cell again: from column 6 a
      // step left gives 5 and x 250.
      EXPECT_EQ(f.x, 50.0 * (6 + c.dj));
      EXPECT_EQ(f.y, 50.0 * (4 + c.di));
    }
  }
}

TEST(PlayerFigure, WallsAndBricksTurnTheFigureButHoldIt) {
  struct Case {
    int key;
    int di, dj;
    const char* label;
  } dirs[] = {{kLeft, 0, -1, "left"}, {kRight, 0, 1, "right"}, {kUp, -1, 0, "up"}, {kDown, 1, 0, "down"}};
  // In the board array 1 is a wall and 2 a brick; the figure is held by either.
  for (int blocker : {1, 2}) {
    for (const auto& d : dirs) {
      SCOPED_TRACE(std::string(d.label) + (blocker == 1 ? " wall" : " brick"));
      Board b;
      auto& f = b.play();
      b.placeFigure(4, 6);
      b.set(4 + d.di, 6 + d.dj, blocker);
      b.g.key(d.key);
      EXPECT_EQ(f.character->currentFrame(), f.character->frameOfLabel(d.label)) << "faces the way";
      EXPECT_EQ(cellRow(f), 4);
      EXPECT_EQ(cellCol(f), 6);
      EXPECT_EQ(f.board[4][6], 9);
      // Nothing moves, yet the lock still lasts the full 400 ms: at 399 ms the keyboard is off,
      // and one millisecond later it is back.
      b.g.wait(399);
      EXPECT_EQ(f.x, 300);
      EXPECT_EQ(f.y, 200);
      EXPECT_FALSE(b.keyboardArmed());
      b.g.wait(1);
      EXPECT_TRUE(b.keyboardArmed());
    }
  }
}

TEST(PlayerFigure, OtherKeysAndPadPartsDoNothingButReArm) {
  Board b;
  auto& f = b.play();
  b.placeFigure(4, 6);
  // A key without a meaning still locks the input for the usual 400 ms, though it moves nothing.
  b.g.key(65);
  EXPECT_EQ(cellCol(f), 6);
  EXPECT_FALSE(b.keyboardArmed());
  b.g.wait(400);
  EXPECT_TRUE(b.keyboardArmed());
  // A tap that carries another name: a part inside a button, say.
  rt::TapEvent e;
  // The buttons do not let their parts be tapped, so the event is built by hand and given straight
  // to the handler.
  rt::DisplayObject* part = b.lc->_touchController->getChildByName("up")->children().front().get();
  e.target = part;
  f.keyControl(e);
  EXPECT_EQ(cellRow(f), 4);
  EXPECT_EQ(b.lc->countBomb, b.lc->row.bombs);
  b.g.wait(400);
  EXPECT_TRUE(b.padArmed("up"));
}

TEST(PlayerFigure, TakesTheKeyAndOpensTheDoor) {
  Board b;
  auto& f = b.play();
  b.placeFigure(3, 4);
  // The field ending in Y holds the row and the one ending in X the column. The key is put at row
  // 3, column 5, one step right of the figure.
  b.lc->pozitiaKEY_InArray_cumArVeniY = 3;
  b.lc->pozitiaKEY_InArray_cumArVeniX = 5;
  ASSERT_NE(b.lc->getChildByName("_key"), nullptr);
  b.g.key(kRight);
  EXPECT_TRUE(f.aiLuatDejaKEY);
  EXPECT_EQ(b.lc->getChildByName("_key"), nullptr);
  // Frame 2 shows the door open; it stays on frame 1 until the key is taken.
  EXPECT_EQ(b.lc->_doors->currentFrame(), 2);
  EXPECT_FALSE(b.lc->_doors->isPlaying());
  EXPECT_FALSE(b.lc->_playerAFINISH);
  b.g.wait(400);
  EXPECT_TRUE(b.keyboardArmed());
  // Back onto the key's cell: nothing is taken twice.
  b.g.key(kLeft);
  b.g.wait(400);
  b.g.key(kRight);
  EXPECT_TRUE(f.aiLuatDejaKEY);
  EXPECT_EQ(b.lc->_doors->currentFrame(), 2);
}

TEST(PlayerFigure, KeyAndPowerUpUnderOneBrickGoInOneStep) {
  Board b;
  auto& f = b.play();
  b.placeFigure(3, 4);
  // Both items lie at row 4, column 4, just below the figure. One step must run both checks:
  // taking one item must not end the look for the other.
  b.lc->pozitiaKEY_InArray_cumArVeniY = b.lc->pozitiaThunder_InArray_cumArVeniY = 4;
  b.lc->pozitiaKEY_InArray_cumArVeniX = b.lc->pozitiaThunder_InArray_cumArVeniX = 4;
  ASSERT_NE(b.lc->getChildByName("_thunder"), nullptr);
  b.g.key(kDown);
  EXPECT_TRUE(b.lc->_thunderAFostLuat);
  EXPECT_EQ(b.lc->getChildByName("_thunder"), nullptr);
  EXPECT_TRUE(f.aiLuatDejaKEY);
  EXPECT_EQ(b.lc->getChildByName("_key"), nullptr);
  EXPECT_EQ(b.lc->_doors->currentFrame(), 2);
}

TEST(PlayerFigure, PowerUpCheckNeverMatchesOnALevelWithout) {
  Board b(1);
  auto& f = b.play();
  b.placeFigure(1, 1);
  ASSERT_EQ(b.lc->getChildByName("_thunder"), nullptr);
  b.g.key(kRight);
  b.g.wait(400);
  // Going out to column 2 and back runs the power-up check on two cells, the start cell among
  // them.
  b.g.key(kLeft);
  EXPECT_FALSE(b.lc->_thunderAFostLuat);
  EXPECT_EQ(cellCol(f), 1);
}

TEST(PlayerFigure, TheDoorWithoutTheKeyIsJustGround) {
  Board b;
  auto& f = b.play();
  // The door is at row 8, column 12, so one step right from here enters it.
  b.placeFigure(8, 11);
  b.g.key(kRight);
  EXPECT_EQ(cellCol(f), 12);
  EXPECT_FALSE(b.lc->_playerAFINISH);
  b.g.wait(400);
  EXPECT_TRUE(b.keyboardArmed());
  EXPECT_EQ(b.lc->_doors->currentFrame(), 1);
}

TEST(PlayerFigure, TheOpenDoorFinishesShrinksAndParks) {
  Board b;
  auto& f = b.play();
  b.placeFigure(8, 11);
  // The finish depends on this flag, so setting it saves the walk to the key.
  f.aiLuatDejaKEY = true;
  b.g.key(kRight);
  EXPECT_TRUE(b.lc->_playerAFINISH);
  // Times count from the press: 499 ms is just before the shrink, 1500 ms is half-way through its
  // two seconds, 2499 ms is just before its end and 2500 ms is the end itself.
  b.g.wait(499);
  EXPECT_EQ(f.x, 600);
  EXPECT_EQ(f.scaleX, 1) << "the shrink waits 500 ms";
  EXPECT_FALSE(b.keyboardArmed()) << "no re-arm after the finish";
  b.g.wait(1001);  // half-way through the shrink
  EXPECT_GT(f.x, 600);
  // The figure's x is its left edge, so it drifts right as it shrinks toward the middle of the
  // tile, which is 600 + 25.
  EXPECT_LT(f.x, 625);
  EXPECT_LT(f.scaleX, 1);
  EXPECT_GT(f.scaleX, 0.1);
  EXPECT_TRUE(f.visible);
  EXPECT_TRUE(b.lc->_enemyATRAIESTE) << "walkers stay active until the shrink ends";
  b.g.wait(999);
  EXPECT_TRUE(f.visible);
  b.g.wait(1);  // 2.5 s after the press
  EXPECT_FALSE(f.visible);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  // Parking moves and hides the figure but does not restore its scale.
  EXPECT_NEAR(f.scaleX, 0.1, 1e-9);
  EXPECT_NEAR(f.scaleY, 0.1, 1e-9);
  EXPECT_FALSE(b.lc->_enemyATRAIESTE);
  EXPECT_FALSE(b.lc->_enemyBTRAIESTE);
  EXPECT_FALSE(b.lc->_enemyCTRAIESTE);
  // A finish stops the walkers but leaves the player's own flag set, unlike a death, which clears
  // it too.
  EXPECT_TRUE(b.lc->_playerATRAIESTE);
  // Presses reach nothing any more, pad taps included.
  b.tapPad("up");
  b.g.wait(1000);
  EXPECT_FALSE(b.keyboardArmed());
  EXPECT_FALSE(b.padArmed("up"));
  EXPECT_EQ(f.x, 0);
}

// Laying is blocked for 3200 ms after a bomb, much longer than the 400 ms input lock, so a press
// can be accepted as input and still lay nothing. The cases stand on either side of that limit,
// and at budgets that do or do not leave a second bomb.
TEST(PlayerFigure, BombPressesWithinTheBlockAndTheBudget) {
  // A second bomb press this long after the first; whether it lays one.
  struct Case {
    int budget;
    rt::Ms secondPressAt;
    bool secondLaid;
  } cases[] = {
      {25, 400, false},   // re-armed, but laying is still blocked
      {25, 3199, false},  // the first bomb went off at 3000 ms: laying is still blocked
      {25, 3200, true},   // the block is over
      {2, 3200, true},    // the budget's last bomb
      {1, 3200, false},   // the first bomb spent the budget: blocked for good
      {1, 10000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("budget " + std::to_string(c.budget) + ", second press at " +
                 std::to_string(c.secondPressAt));
    Board b;
    auto& f = b.play();
    b.placeFigure(4, 6);
    b.lc->countBomb = c.budget;
    b.g.key(kSpace);
    EXPECT_EQ(b.lc->countBomb, c.budget - 1);
    EXPECT_TRUE(f.bombaInCursDeExplozie);
    // The pad lies above the new bomb.
    EXPECT_EQ(b.lc->children().back().get(), b.lc->_touchController.get());
    EXPECT_EQ(b.lc->children()[b.lc->children().size() - 2]->className(), "bomb");
    b.g.wait(400);
    rt::Ms t = 400;
    if (c.secondPressAt > 400) {
      // Two steps up, out of the blast's reach.
      b.g.key(kUp);
      b.g.wait(400);
      b.g.key(kUp);
      b.g.wait(400);
      t = 1200;
    }
    // After the two steps 1200 ms have gone, so a press due at 3200 ms needs 2000 ms more.
    b.g.wait(c.secondPressAt - t);
    // The figure must be alive and listening here, or a refused bomb would prove nothing about the
    // block or the budget.
    ASSERT_TRUE(b.keyboardArmed());
    ASSERT_TRUE(b.lc->_playerATRAIESTE);
    b.g.key(kSpace);
    // From a budget of 25, a second bomb leaves 23 and a refused one leaves 24; a refusal must not
    // cost a bomb.
    EXPECT_EQ(b.lc->countBomb, c.budget - (c.secondLaid ? 2 : 1));
    b.g.wait(400);
    EXPECT_TRUE(b.keyboardArmed()) << "a refused bomb press re-arms like any other";
  }
}

TEST(PlayerFigure, TheBombCopiesTheFiguresCornerAndCell) {
  Board b;
  auto& f = b.play();
  b.placeFigure(2, 3);
  b.g.key(kSpace);
  std::shared_ptr<game::bomb> laid;
  for (const auto& ch : b.lc->children())
    if (auto bo = std::dynamic_pointer_cast<game::bomb>(ch)) laid = bo;
  ASSERT_TRUE(laid);
  // Column 3 gives x 150 and row 2 gives y 100.
  EXPECT_EQ(laid->x, 150);
  EXPECT_EQ(laid->y, 100);
  EXPECT_EQ(laid->i_position, 2);
  EXPECT_EQ(laid->j_position, 3);
  EXPECT_EQ(cellRow(f), 2);
}

TEST(PlayerFigure, APressWhileTouchingAWalkerKillsWithoutMoving) {
  Board b;
  auto& f = b.play();
  b.placeFigure(4, 6);
  // A walker drawn part-way onto the figure's tile.
  Board::standWalker(*b.lc->_enemyB, 4, 6);
  // The figure's left edge is at 300, so a walker at 310 overlaps it. The press must find the
  // contact before it makes a step.
  b.lc->_enemyB->x = 310;
  b.g.key(kRight);
  EXPECT_FALSE(b.lc->_playerATRAIESTE);
  EXPECT_FALSE(b.lc->_enemyATRAIESTE);
  EXPECT_FALSE(b.lc->_enemyBTRAIESTE);
  EXPECT_FALSE(b.lc->_enemyCTRAIESTE);
  EXPECT_EQ(cellCol(f), 6);
  EXPECT_EQ(f.x, 300);
  EXPECT_TRUE(f.visible) << "its own contact test does not park it";
  // Five times the usual re-arm delay, so a pending re-arm would have shown itself.
  b.g.wait(2000);
  EXPECT_FALSE(b.keyboardArmed());
  EXPECT_FALSE(b.padArmed("righte"));
}

TEST(PlayerFigure, AReArmAfterDeathDoesNothing) {
  Board b;
  auto& f = b.play();
  b.placeFigure(4, 6);
  b.g.key(kRight);
  b.g.wait(200);
  // The death falls 200 ms into the lock, with the re-arm still to come; when its time arrives it
  // must see this flag and leave the input off.
  b.lc->_playerATRAIESTE = false;
  b.g.wait(1000);
  EXPECT_FALSE(b.keyboardArmed());
  EXPECT_FALSE(b.padArmed("left"));
  EXPECT_TRUE(f.key_right) << "the intent is never cleared";
}

TEST(PlayerFigure, PadTapAfterDeathLocksTheInputForGood) {
  Board b;
  auto& f = b.play();
  b.placeFigure(4, 6);
  // A walker's kill detaches only the keyboard.
  b.lc->_playerATRAIESTE = false;
  f.dropKeyboard();
  // The pad still listens, so this tap is handled: it takes the pad's listeners off, moves
  // nothing, and no re-arm follows.
  b.tapPad("up");
  EXPECT_EQ(cellRow(f), 4);
  b.g.wait(1000);
  EXPECT_FALSE(b.padArmed("up"));
  EXPECT_FALSE(b.keyboardArmed());
}

TEST(PlayerFigure, ParkingEndsAStepUnderWay) {
  Board b;
  auto& f = b.play();
  b.placeFigure(4, 6);
  b.g.key(kRight);
  b.g.wait(100);
  // Parked 100 ms into a 300 ms step toward x 350. Were the step left running, it would pull the
  // figure away from 0 again during the wait below.
  f.park();
  b.g.wait(500);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  EXPECT_FALSE(f.visible);
}

}  // namespace
