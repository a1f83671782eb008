#pragma once

// A bomb: laid by the figure on its cell, goes off 3000 ms later with the standard blast (one
// cell in each open direction) or, once the power-up is taken, the double blast (two cells).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/sound.h"

namespace game {

class LevelState;

class bomb : public rt::Clip {
 public:
  // Laid where the level's figure stands at the moment it goes on the board.
  bomb(rt::Runtime& runtime, LevelState& level);
  void reflect(rt::Fields& f) override;

  std::int32_t i_position = 0;
  std::int32_t j_position = 0;
  rt::Sound _explodeSound;
  rt::Sound _zombiePain;

  void activate_explosion_poof();
  void explozieDubla();

 protected:
  void init() override;

 private:
  std::shared_ptr<rt::Clip> placePoof(double px, double py);
  // Hit tests of the figure and walkers A, B, C against the given blast clips.
  void hitTests(std::initializer_list<rt::DisplayObject*> clips);
  void hitTests(const std::vector<rt::DisplayObject*>& clips);
  void standardBlast();
  // See-through while the figure stands on the bomb's cell, so that it stays in sight.
  void showFigureThrough();
  // Clears the brick at (r, c) when there is one; true when it did.
  bool clearIfBrick(int r, int c);
  // The cell value at (r, c); a wall outside the board.
  int cell(int r, int c) const;
  LevelState& level_;
  std::vector<std::shared_ptr<rt::Clip>> poofs_;
};

}  // namespace game
