#pragma once

// A level controller of a running game with a board the test draws itself: the actors' and
// bombs' tests stand figures, walkers and bombs on chosen cells without the level's clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/player.h"
#include "actors/turret.h"
#include "actors/walker.h"
#include "app/main.h"
#include "bombs/bomb.h"
#include "level/level_controller.h"
#include "support/harness.h"

namespace actors_fixture {

struct Board {
  // Level 9 has every walker, the power-up and the turret; the countdown never starts, since
  // nobody taps the intro banner, so no level end interferes.
  explicit Board(int levelNumber = 9) {
    shell = dynamic_cast<game::main*>(g.find(""));
    lc = std::make_shared<game::LevelController>(g.runtime, levelNumber);
    shell->addChild(lc);
    room();
    // Key and power-up nowhere unless a test puts them somewhere.
    lc->pozitiaKEY_InArray_cumArVeniX = lc->pozitiaKEY_InArray_cumArVeniY = -1;
    lc->pozitiaThunder_InArray_cumArVeniX = lc->pozitiaThunder_InArray_cumArVeniY = -1;
    g.events();
  }

  // Border walls, free ground inside.
  void room() {
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 14; ++c) lc->level[r][c] = (r == 0 || r == 9 || c == 0 || c == 13) ? 1 : 0;
  }
  void set(int r, int c, int v) { lc->level[r][c] = v; }

  game::playerA& figure() { return *lc->_playerA; }

  // Puts the figure on the board with its input armed and the touch pad on top.
  game::playerA& play() {
    if (!lc->_playerA->parent()) {
      lc->addChild(lc->_playerA);
      lc->_touchController->y = 200;
      lc->addChild(lc->_touchController);
    }
    return *lc->_playerA;
  }

  // Stands the figure on a cell corner, as if it had walked there.
  void placeFigure(int r, int c) {
    auto& f = figure();
    for (auto& row : f.board) row.fill(0);
    f.board[r][c] = 9;
    f.i_tempNR_TOfindPlayerAintoBoardArray = r;
    f.j_tempNR_TOfindPlayerAintoBoardArray = c;
    f.x = 50.0 * c;
    f.y = 50.0 * r;
  }

  // Puts a walker on the board stopped (its flag false at set-up parks it), then stands it on
  // a cell with its flag back on, so the test decides when it steps.
  game::enemy& placeWalker(game::enemy& w, int r, int c) {
    if (!w.parent()) {
      bool& flag = flagOf(w);
      flag = false;
      lc->addChild(lc->_enemyA.get() == &w   ? lc->_enemyA
                   : lc->_enemyB.get() == &w ? lc->_enemyB
                                             : lc->_enemyC);
      flag = true;
    }
    standWalker(w, r, c);
    w.visible = true;
    return w;
  }
  // Moves a walker's drawing and cell without putting it on the board.
  static void standWalker(game::enemy& w, int r, int c) {
    for (auto& row : w.board) row.fill(0);
    w.board[r][c] = 8;
    w.i_tempNR_TOfindEnemyAintoBoardArray = r;
    w.j_tempNR_TOfindEnemyAintoBoardArray = c;
    w.x = 50.0 * c;
    w.y = 50.0 * r;
  }
  bool& flagOf(const game::enemy& w) {
    if (&w == lc->_enemyA.get()) return lc->_enemyATRAIESTE;
    if (&w == lc->_enemyB.get()) return lc->_enemyBTRAIESTE;
    return lc->_enemyCTRAIESTE;
  }

  // Lays a bomb on (r, c) as the figure would, the figure standing there at that moment.
  std::shared_ptr<game::bomb> bombAt(int r, int c) {
    placeFigure(r, c);
    auto b = std::make_shared<game::bomb>(g.runtime, *lc);
    lc->addChild(b);
    return b;
  }

  // How many times a sound started since the last call.
  int started(const std::string& sound) {
    int n = 0;
    for (const auto& e : g.events())
      if (e["kind"] == "sound" && e["name"] == sound && e["action"] == "play") ++n;
    return n;
  }

  bool keyboardArmed() { return figure().hasKeyboard(); }
  bool padArmed(const std::string& button) {
    return lc->_touchController->getChildByName(button)->armed(rt::TapKind::Press);
  }

  // Taps a touch pad button where it is drawn.
  void tapPad(const std::string& button) {
    rt::Rect b = lc->_touchController->getChildByName(button)->bounds();
    g.runtime.pointerDown(b.x + b.w / 2, b.y + b.h / 2);
    g.runtime.pointerUp(b.x + b.w / 2, b.y + b.h / 2);
  }

  testing_support::Game g;
  game::main* shell = nullptr;
  std::shared_ptr<game::LevelController> lc;
};

}  // namespace actors_fixture
