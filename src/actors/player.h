#pragma once

// The player's figure: walks one cell per press (arrow keys or the touch pad), takes the
// power-up and the key, opens the door, finishes through it, and lays the bombs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "level/board.h"
#include "runtime/runtime.h"

namespace game {

class LevelState;

class playerA : public rt::Clip {
 public:
  playerA(rt::Runtime& runtime, LevelState& level);
  void reflect(rt::Fields& f) override;

  std::shared_ptr<rt::Clip> character;
  std::shared_ptr<rt::DisplayObject> colisionPoint;
  bool key_left = false, key_right = false, key_up = false, key_down = false, space_down = false;
  bool aiLuatDejaKEY = false;
  bool bombaInCursDeExplozie = false;
  std::int32_t i_tempNR_TOfindPlayerAintoBoardArray = kPlayerStart.row;
  std::int32_t j_tempNR_TOfindPlayerAintoBoardArray = kPlayerStart.col;
  OwnGrid board{};

  // Detaches the keyboard (the touch pad stays as it is): the figure is out of play.
  void dropKeyboard();

  void KeyDown(int keyCode);
  void keyControl(const rt::TapEvent& e);
  void execute();
  void findPlayerAintoBoardArray();
  void reactivateENTER_FRAME();
  // Whether KeyDown is registered for key-down events (false once the keyboard is dropped).
  bool hasKeyboard() const { return keyboard_.armed(); }

  // Leaves play: (0, 0) of the level controller, hidden. A step or shrink still under way is
  // ended too, so that it cannot carry the parked figure back onto the board.
  void park();

 protected:
  void init() override;

 private:
  void arm();
  void disarm();
  // After a re-arm: a step for an arrow key or pad arrow still held.
  void walkOn();
  // A move press in one direction; true when it finished the level.
  bool move(int di, int dj, const char* label);
  void layBomb();
  void finish();
  bool touchesWalker() const;
  LevelState& level_;
  rt::KeyListener keyboard_;                   // KeyDown
  std::array<rt::TapListener, 5> padButtons_;  // keyControl, on each of kPadButtons
};

}  // namespace game
