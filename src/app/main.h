#pragma once

// The main controller: the app's root clip. It owns the three screens, the click sound and the
// two sound settings, starts the banner and handles the title's and the level-select screen's
// buttons. Level controllers are its children while they run.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/key_focus.h"
#include "app/progress.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"

namespace game {

class LevelController;
class aboutMC;
class ProjectedPanel;

class main : public rt::Clip {
 public:
  explicit main(rt::Runtime& runtime);
  std::string className() const override { return "main"; }
  void reflect(rt::Fields& f) override;

  std::shared_ptr<rt::TextField> ggg;                      // storage-permission status line
  std::array<std::shared_ptr<LevelController>, 9> _level;  // _level1 .. _level9
  std::string str;                                         // the progress file's text as last read
  bool musicBoolean = true;
  bool soundFxBoolean = true;
  std::shared_ptr<rt::Clip> _coperta;
  std::shared_ptr<aboutMC> _about;
  std::shared_ptr<rt::Clip> _selectLevel;
  std::vector<std::shared_ptr<rt::DisplayObject>> selectArrayLevelPoint;
  rt::Sound _clickSound;

  // Opens the level-select screen's logic: reads progress, arms Back and (later) the points.
  void checkWhichLevelisDisponible();
  // Arms playbtn (click), aboutbtn (click) and exitbtn (press).
  void armTitleButtons();
  void disarmTitleButtons();
  // Stores a won level's unlock value by the progress file's rule.
  void writeProgress(int unlockValue);
  // The level select will come in with a fade (over a level that ends): its pictures are made
  // ahead, and the opening pictures of the level it leads to.
  void keepSelectReady();

  // While the About screen fades out the title's About button takes no taps (they pass to what
  // lies beneath): it would open the screen again under its own fade.
  void aboutFading(bool fading);

  // Handlers (public so tests can call them as a tap would).
  void playSelectLevel();
  void about();
  void exitApp();
  void returnToMainMenu();
  void playLevel(const rt::TapEvent& e);
  // Escape or a phone's Back: a tap on the back button of the screen in front (a running level,
  // else the About screen, else the level-select screen) when that button is armed.
  void backKey();
  // Whether a screen other than the title is open or opening (a level, About, the level
  // select): where the browser keeps a history entry for its Back to take.
  bool awayFromTitle() const;

  // The title's inner panel picture, drawn through the root's perspective.
  const ProjectedPanel* titlePanel() const { return titlePanel_.get(); }
  // The keyboard and game-pad focus of the screens (key_focus.h).
  const KeyFocus& keyFocus() const { return *focus_; }

 protected:
  // The permission check and the set-up of the screens; runs once, as the root is put on the
  // stage at start-up (before any event can reach the app).
  void init() override;

 private:
  // The face beneath the screens: the first thing drawn.
  std::shared_ptr<const rt::DisplayObject> backdrop() const;
  void setinit();
  void startADS();
  void setupPerspective();
  void placeTitlePanel();
  void armUnlockedPoints();
  void disarmPoints();
  rt::DisplayObject* titleButton(const char* name) const;
  // Wraps a handler so that it runs only while the main controller exists.
  rt::TapHandler guarded(void (main::*handler)());

  rt::BannerService* banner_ = nullptr;  // null when the service is unsupported
  std::filesystem::path F;
  std::uint64_t selectOpening_ = 0;  // drops a pending arming when the screen is left
  std::shared_ptr<ProjectedPanel> titlePanel_;
  // What a level shows from its first frame, whichever it is: made while the level select
  // stands still, so that the fade into a level is not late from its first frame.
  std::shared_ptr<rt::DisplayObject> levelOpening_;
  void keepLevelOpeningReady(bool ready);
  // The buttons the focus may go to: those of the screen in front, the one it goes to first
  // leading (the screen's main button, the level-select screen's newest level).
  void focusButtons(std::vector<const rt::TapListener*>& out) const;
  std::unique_ptr<KeyFocus> focus_;
  std::shared_ptr<FocusMark> focusMark_;
  // The listeners it arms, by the handler each runs.
  rt::TapListener playSelectLevel_, about_, exitApp_;   // the title's buttons
  rt::TapListener returnToMainMenu_;                    // the level select's Back
  std::array<rt::TapListener, kPointCount> playLevel_;  // its points, by level
  rt::KeyListener backKey_;
};

}  // namespace game
