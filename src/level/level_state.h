#pragma once

// What the figure, the walkers, the turret and the bombs share of the level they play on: the
// board, the flags and counters through which they act together, and the few changes they make
// to what the level shows. Each gets it when it is made; the level controller is the one kind.

#include <memory>

#include "level/level_table.h"
#include "runtime/display.h"

namespace game {

class playerA;
class enemy;
class bomb;

using Grid = Layout;

class LevelState {
 public:
  // The board (cell values 0 free, 1 wall, 2 brick), filled at set-up.
  Grid level{};
  int pozitiaDOORS_InArray_cumArVeniX = kDoorCell.col;
  int pozitiaDOORS_InArray_cumArVeniY = kDoorCell.row;
  // A cell of no row or column until placed (the power-up stays so on a level without one).
  int pozitiaKEY_InArray_cumArVeniX = -1;
  int pozitiaKEY_InArray_cumArVeniY = -1;
  int pozitiaThunder_InArray_cumArVeniX = -1;
  int pozitiaThunder_InArray_cumArVeniY = -1;

  // Shared flags and counters.
  bool _playerATRAIESTE = true;
  bool _playerAFINISH = false;
  bool _enemyATRAIESTE = true;
  bool _enemyBTRAIESTE = true;
  bool _enemyCTRAIESTE = true;
  bool _thunderAFostLuat = false;
  bool _destroyParticleBoolean = false;
  int countdown_number;
  int countBomb;

  // The level's movers, made with it.
  std::shared_ptr<playerA> _playerA;
  std::shared_ptr<enemy> _enemyA, _enemyB, _enemyC;

  // How the figure was lost, for the player's word on it when the level ends; the rules never
  // read it. The first cause counts: a figure is lost once.
  enum class Loss { None, Caught, Blasted };
  Loss loss = Loss::None;
  void lose(Loss how) {
    if (loss == Loss::None) loss = how;
  }
  // The turret's projectile hit the figure: shown at once, though the level ends at its tick.
  virtual void turretHit() {}
  // A walker went down in a blast at its spot on the board: shown, since it vanishes at once.
  virtual void walkerDown(double, double) {}

  virtual bool soundFx() const = 0;
  // Replaces the cell tile of a cleared brick: grid 0, a new frame-1 tile under the same name,
  // sent to the very bottom.
  virtual void clearBrick(int r, int c) = 0;
  // The figure stepped onto the power-up: its clip goes and bombs blast two cells far.
  virtual void takePowerUp() = 0;
  // The figure stepped onto the key: its clip goes and the door shows open.
  virtual void takeKey() = 0;
  // A bomb laid on the board, below the touch pad.
  virtual void addBomb(std::shared_ptr<bomb> b) = 0;
  // A blast clip on the board, above what is there.
  virtual void addBlast(std::shared_ptr<rt::Clip> c) = 0;
  // A button of the touch pad, or null when the level has none of that name.
  virtual rt::DisplayObject* padButton(const char* name) const = 0;

 protected:
  explicit LevelState(const LevelRow& row) : countdown_number(row.seconds), countBomb(row.bombs) {}
  ~LevelState() = default;
};

}  // namespace game
