#pragma once

// The level controller: runs one level from its creation by the main controller to its removal.
// It holds the level's shared state (see LevelState), which its figure, walkers, turret and bombs
// are handed when made, and every object of the level.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "level/level_state.h"
#include "level/level_table.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/timer.h"

namespace game {

class main;
class Reclaimer;

class LevelController : public rt::DisplayObject, public LevelState {
 public:
  LevelController(rt::Runtime& runtime, int levelNumber);
  ~LevelController() override;
  // One design serves all nine levels; each shows as its own class, level1 .. level9.
  std::string className() const override { return "level" + std::to_string(number); }
  void reflect(rt::Fields& f) override;

  const int number;
  const LevelRow& row;

  // What every level shows from its first frame whatever its layout (the trees at the board's
  // side, the intro banner), where a level puts it, in no tree: for the screen that fades into
  // a level to have its pictures made ahead (rt::Runtime::keepReadyAs).
  static std::shared_ptr<rt::DisplayObject> openingArt(rt::Runtime& runtime);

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
  // How each ending sounds besides the level's own end sounds, and the last seconds' tick.
  rt::Sound caughtSting_, blastedSting_, shotSting_, timeUpSting_, clockTick_;
  rt::SoundChannel bgSoundChannel;
  std::unique_ptr<rt::Timer> countdown_timer;  // created when play starts
  std::shared_ptr<Reclaimer> _reclaimer;       // created when play starts, on levels with one

  // The main controller this level stands in (its parent), or null once removed.
  game::main* shell() const;
  bool soundFx() const override;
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
  void clearBrick(int r, int c) override;
  void takePowerUp() override;
  void takeKey() override;
  void addBomb(std::shared_ptr<bomb> b) override;
  void addBlast(std::shared_ptr<rt::Clip> c) override;
  rt::DisplayObject* padButton(const char* name) const override;
  void turretHit() override;
  void walkerDown(double px, double py) override;
  static std::string brickName(int i, int j) { return "_brick" + std::to_string(i) + std::to_string(j); }
  // The intro banner's listener (startPlay, armed until play starts) and the back button's
  // (returnSelectLevel, armed when play starts): the screens' focus and Back key tap them.
  const rt::TapListener& bannerListener() const { return startPlay_; }
  const rt::TapListener& backListener() const { return returnSelectLevel_; }

 protected:
  void init() override;

 private:
  void startPlay();
  void placePickups(bool withPowerUp);
  // What the player is told when the level ends, on a card over the board.
  enum class Ending { Won, Caught, Blasted, Shot, OutOfTime, Left };
  void showEnding(Ending how);
  // The countdown box in its warning look for the last seconds, or its plain one.
  void warnTime(bool on);
  std::shared_ptr<rt::Clip> endingCard_;  // made with the level, shown when it ends
  // What a step may bring on unforeseen, in no tree: a bomb laid, its blast, the door opened.
  // Its pictures are made beside the frames (rt::Runtime::keepLikelyAs).
  std::shared_ptr<rt::DisplayObject> likelyArt_;
  // What comes on as the banner has slid away, kept likely until then: the figure, the walkers
  // of this level, the pad.
  std::vector<std::shared_ptr<rt::DisplayObject>> comingIntoPlay() const;
  rt::TapListener startPlay_;
  rt::TapListener returnSelectLevel_;
  bool leftByBack_ = false;
  bool shot_ = false;
  bool warning_ = false;
};

}  // namespace game
