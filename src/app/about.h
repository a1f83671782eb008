#pragma once

// The About screen: an animated panel with an explosion sound track, the switches of the two
// sound settings and a Back button. The settings themselves live on the main controller.

#include <optional>
#include <string>

#include "runtime/runtime.h"
#include "runtime/sound.h"

namespace game {

class main;

class aboutMC : public rt::Clip {
 public:
  explicit aboutMC(rt::Runtime& runtime);
  void reflect(rt::Fields& f) override;

  std::optional<rt::Sound> _explodeSound;  // made at frame 5 of a visit with sound effects on
  std::optional<rt::Sound> _clickSound;    // made at frame 30 of each visit

  // Handlers (public so tests can call them as a tap would).
  void changeMusicBtn();
  void changeSoundFx();
  void returnToMainMenuFromAbout();

  static constexpr int kOpenFrame = 30;

  // The listeners of Back (returnToMainMenuFromAbout) and of the two switches (changeMusicBtn,
  // changeSoundFx), armed once the screen has opened: the screens' focus and Back key tap them.
  const rt::TapListener& backListener() const { return back_; }
  const rt::TapListener& musicListener() const { return music_; }
  const rt::TapListener& soundFxListener() const { return soundFx_; }

 private:
  game::main* shell() const;
  bool soundFxOn() const;
  void explode();
  void opened();
  void showSwitches();
  void disarm();
  // Wraps a handler so that it runs only while this screen exists.
  rt::TapHandler guarded(void (aboutMC::*handler)());
  rt::TapListener back_, music_, soundFx_;
};

}  // namespace game
