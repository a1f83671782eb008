#include "app/about.h"

#include "app/main.h"
#include "runtime/fields.h"

namespace game {

namespace {

constexpr int kExplosionFrames[] = {8, 11, 13, 15};
// The first frame the switches stand on (aboutMC.json); they take taps only from kOpenFrame.
constexpr int kSwitchesFrame = 2;

void setSwitch(rt::DisplayObject* sw, bool music, bool on) {
  if (!sw) return;
  auto show = [sw](const char* child, bool visible) {
    if (rt::DisplayObject* c = sw->getChildByName(child)) c->visible = visible;
  };
  show("musicPNG", music);
  show("soundFxPNG", !music);
  show("xx", !on);
  show("wi", on);
}

}  // namespace

aboutMC::aboutMC(rt::Runtime& runtime) : rt::Clip(runtime, "aboutMC") {
  addFrameScript(5, [this] {
    if (!soundFxOn()) return;
    _explodeSound.emplace(rt_, "explodeSound");
    _explodeSound->play();
  });
  for (int frame : kExplosionFrames) addFrameScript(frame, [this] { explode(); });
  // A switch's clip holds every state at once: each shows its own from the moment it stands on
  // the screen, not only once the screen has opened.
  addFrameScript(kSwitchesFrame, [this] { showSwitches(); });
  addFrameScript(kOpenFrame, [this] { opened(); });
}

void aboutMC::reflect(rt::Fields& f) {
  f.object("back", getChildByName("back"));
  f.object("musicBtn", getChildByName("musicBtn"));
  f.object("soundFx", getChildByName("soundFx"));
}

game::main* aboutMC::shell() const {
  return dynamic_cast<game::main*>(parent());
}

bool aboutMC::soundFxOn() const {
  auto* m = shell();
  return m && m->soundFxBoolean;
}

void aboutMC::explode() {
  if (!soundFxOn()) return;
  if (!_explodeSound) _explodeSound.emplace(rt_, "explodeSound");
  _explodeSound->play();
}

rt::TapHandler aboutMC::guarded(void (aboutMC::*handler)()) {
  std::weak_ptr<rt::DisplayObject> self = weak_from_this();
  return [self, this, handler](const rt::TapEvent&) {
    if (auto alive = self.lock()) (this->*handler)();
  };
}

void aboutMC::opened() {
  stop();
  _clickSound.emplace(rt_, "clickSound");
  if (auto* back = getChildByName("back"))
    back->arm(back_, rt::TapKind::Click, guarded(&aboutMC::returnToMainMenuFromAbout));
  showSwitches();
  if (auto* m = getChildByName("musicBtn"))
    m->arm(music_, rt::TapKind::Click, guarded(&aboutMC::changeMusicBtn));
  if (auto* s = getChildByName("soundFx"))
    s->arm(soundFx_, rt::TapKind::Click, guarded(&aboutMC::changeSoundFx));
}

void aboutMC::showSwitches() {
  auto* m = shell();
  if (!m) return;
  setSwitch(getChildByName("musicBtn"), true, m->musicBoolean);
  setSwitch(getChildByName("soundFx"), false, m->soundFxBoolean);
}

void aboutMC::disarm() {
  back_.reset();
  music_.reset();
  soundFx_.reset();
}

void aboutMC::changeMusicBtn() {
  auto* m = shell();
  if (!m) return;
  m->musicBoolean = !m->musicBoolean;
  setSwitch(getChildByName("musicBtn"), true, m->musicBoolean);
  if (m->soundFxBoolean && _clickSound) _clickSound->play();
}

void aboutMC::changeSoundFx() {
  auto* m = shell();
  if (!m) return;
  m->soundFxBoolean = !m->soundFxBoolean;
  setSwitch(getChildByName("soundFx"), false, m->soundFxBoolean);
  // Turning effects on is confirmed by the click itself; turning them off is silent.
  if (m->soundFxBoolean && _clickSound) _clickSound->play();
}

void aboutMC::returnToMainMenuFromAbout() {
  disarm();
  auto* m = shell();
  if (m && m->soundFxBoolean && _clickSound) _clickSound->play();
  // Fading, the screen lets taps through to the title, whose buttons answer at once; only its
  // About button waits until the screen it would open again has faded away.
  mouseEnabled = mouseChildren = false;
  std::weak_ptr<rt::DisplayObject> self = weak_from_this();
  rt_.tween(shared_from_this(), 2, {{rt::TweenProp::Alpha, 0}}, [self] {
    auto s = std::static_pointer_cast<aboutMC>(self.lock());
    if (!s) return;
    s->y = -900;
    if (auto* shell = s->shell()) shell->aboutFading(false);
  });
  if (m) {
    m->armTitleButtons();
    m->aboutFading(true);
  }
}

}  // namespace game
