#pragma once

// The level controller: runs one level from its creation by the main controller to its removal.
// It holds the board, the shared flags and counters through which the figure, the walkers, the
// turret and the bombs act together, and every object of the level.

#include <array>
#include <memory>
#include <string>

#include "level/level_table.h"
#include "runtime/runtime.h"

namespace game {

class main;
class playerA;
class enemy;
class Reclaimer;

using Grid = Layout;

class LevelController : public rt::DisplayObject {
 public:
  LevelController(rt::Runtime& runtime, int levelNumber);
  ~LevelController() override;
  // One design serves all nine levels; each shows as its own class, level1 .. level9.
  std::string className() const override { return "level" + std::to_string(number); }
  void reflect(rt::Fields& f) override;

  const int number;
  const LevelRow& row;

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

  // Objects created with the level controller.
  std::shared_ptr<playerA> _playerA;
  std::shared_ptr<enemy> _enemyA, _enemyB, _enemyC;
  std::shared_ptr<rt::Clip> _backToMenu;
  std::shared_ptr<rt::Clip> _copaci;
  std::shared_ptr<rt::Clip> _doors;
  std::shared_ptr<rt::Clip> _touchController;
  std::shared_ptr<rt::Clip> _medievalBanner;
  std::shared_ptr<rt::TextField> medievalText;
  std::shared_ptr<rt::TextField> countdownTXT;
  std::shared_ptr<rt::TextField> countBombTXT;
  rt::TextFormat myTextFormat;
  int minute = 0;
  int remainingSeconds = 0;
  rt::Sound _bgSound, _crowd, _nextLevSound, _clickSound;
  rt::SoundChannel bgSoundChannel;
  std::unique_ptr<rt::Timer> countdown_timer;  // created when play starts
  std::shared_ptr<Reclaimer> _reclaimer;       // created when play starts, on levels with one

  // The main controller this level stands in (its parent), or null once removed.
  game::main* shell() const;
  bool soundFx() const;
  bool music() const;

  // Operations.
  void BuildMap();
  void createCountDown();
  void countdown_count();
  void returnSelectLevel();
  void goToSlectLevelandRemoveThisLevel();
  void calculateAndPutRandomTheKeyUnderTheBambus();
  void calculateAndPutRandomTheKeyAndThunderUnderTheBambus();
  // The display form of s seconds: "02:00", "01:05", "00:09".
  std::string displayForm(int s);
  // The candidate index for a uniform u in [0, 1) over n candidates: round(u (n - 1)), halves up.
  static int drawIndex(double u, int n);
  // Replaces the cell tile of a cleared brick (bombs call this): grid 0, a new frame-1 tile under
  // the same name, sent to the very bottom.
  void clearBrick(int r, int c);
  static std::string brickName(int i, int j) { return "_brick" + std::to_string(i) + std::to_string(j); }

 protected:
  void init() override;

 private:
  void startPlay();
  void placePickups(bool withPowerUp);
};

}  // namespace game
