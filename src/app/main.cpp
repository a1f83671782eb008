#include "app/main.h"

#include <string_view>

#include "actors/player.h"
#include "app/about.h"
#include "app/progress.h"
#include "app/projected_panel.h"
#include "app/save_notice.h"
#include "level/level_controller.h"
#include "runtime/fields.h"

namespace game {

namespace {

constexpr const char* kPermissionProbe = "gravok/somefile.txt";
constexpr double kFade = 3;  // seconds, every fade of the title and the level-select screen
constexpr rt::Ms kPointsArmDelay = 3500;
constexpr rt::Ms kExitDelay = 800;
constexpr double kStowed = -500;
constexpr int kBackKeyCode = 27;  // Escape, and a phone's Back

// Level number of a point from its name: "point1" .. "point9"; 0 for anything else.
int levelOfPoint(std::string_view name) {
  constexpr std::string_view prefix = "point";
  if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) return 0;
  char d = name.back();
  return d >= '1' && d <= '9' ? d - '0' : 0;
}

}  // namespace

main::main(rt::Runtime& runtime)
    : rt::Clip(runtime, "main"),
      ggg(std::make_shared<rt::TextField>(runtime, 780, 20)),
      _coperta(std::make_shared<rt::Clip>(runtime, "coperta")),
      _about(std::make_shared<aboutMC>(runtime)),
      _selectLevel(std::make_shared<rt::Clip>(runtime, "selectLevel")),
      _clickSound(runtime, "clickSound") {
  name = "main";
  _coperta->name = "_coperta";
  _about->name = "_about";
  _selectLevel->name = "_selectLevel";
  // The status line stands on the face, beneath the screens.
  ggg->name = "ggg";
  ggg->x = 10;
  ggg->y = 476;
  ggg->format.size = 12;
  ggg->format.color = {74, 42, 18, 255};
  ggg->mouseEnabled = false;
  addChild(ggg);
  // Stage fitting (top-left alignment, stretched on both axes) is the platform's: it scales the
  // 800 x 500 design area to the window exactly.
}

void main::reflect(rt::Fields& f) {
  f.object("ggg", ggg);
  for (std::size_t i = 0; i < _level.size(); ++i) f.object("_level" + std::to_string(i + 1), _level[i]);
  f("str", str);
  f("musicBoolean", musicBoolean);
  f("soundFxBoolean", soundFxBoolean);
  f.object("_coperta", _coperta);
  f.object("_about", _about);
  f.object("_selectLevel", _selectLevel);
  f.objects("selectArrayLevelPoint", selectArrayLevelPoint);
}

rt::TapHandler main::guarded(void (main::*handler)()) {
  std::weak_ptr<rt::DisplayObject> self = weak_from_this();
  return [self, this, handler](const rt::TapEvent&) {
    if (auto alive = self.lock()) (this->*handler)();
  };
}

// ---- Start-up

void main::init() {
  F = rt_.files().resolve(kPermissionProbe);
  rt::Permission& permission = rt_.permission();
  ggg->text = rt::permissionWord(permission.status());
  if (permission.status() == rt::PermissionStatus::Granted) {
    setinit();
    ggg->text += "---PermissionStatus.GRANTED";
  } else {
    ggg->text += "---PermissionStatus.????";
    std::weak_ptr<rt::DisplayObject> self = weak_from_this();
    permission.onceAnswer(self, [self, this](rt::PermissionStatus answer) {
      if (!self.lock()) return;
      if (answer == rt::PermissionStatus::Granted) {
        ggg->text += "+++PermissionStatus.GRANTED";
      } else {
        ggg->text += "+++PermissionStatus.????";
        // The second prompt's answer is not listened for.
        rt_.permission().request(F);
      }
    });
    permission.request(F);
    // The title is usable while the system's prompt is still open.
    setinit();
  }
  setupPerspective();
  std::weak_ptr<rt::DisplayObject> self = weak_from_this();
  rt_.armKeyListener(backKey_, self, [self, this](int code) {
    if (code == kBackKeyCode && self.lock()) backKey();
  });
  focus_ = std::make_unique<KeyFocus>(
      rt_, [this](std::vector<const rt::TapListener*>& out) { focusButtons(out); });
  rt_.onFocusKey(self, [self, this](int code) {
    if (self.lock()) focus_->key(code);
  });
  // The mark stands in a layer of its own above the app, so the app's tree is unchanged by it.
  focusMark_ = std::make_shared<FocusMark>(rt_, self, *focus_);
  if (parent()) parent()->addChild(focusMark_);
}

void main::focusButtons(std::vector<const rt::TapListener*>& out) const {
  // A level in front: its intro banner, which starts play (in play the keys are the figure's).
  for (auto it = children().rbegin(); it != children().rend(); ++it)
    if (auto* level = dynamic_cast<LevelController*>(it->get())) {
      if (!level->_playerA || !level->_playerA->parent()) out.push_back(&level->bannerListener());
      return;
    }
  // Only the screen in front has buttons a finger reaches; the rest are left out by the focus.
  out.push_back(&_about->backListener());
  out.push_back(&_about->musicListener());
  out.push_back(&_about->soundFxListener());
  for (auto it = playLevel_.rbegin(); it != playLevel_.rend(); ++it) out.push_back(&*it);
  out.push_back(&returnToMainMenu_);
  out.push_back(&playSelectLevel_);
  out.push_back(&about_);
  out.push_back(&exitApp_);
}

void main::setinit() {
  addChild(_coperta);
  _coperta->gotoAndPlay(1);
  placeTitlePanel();

  addChild(_about);
  _about->y = kStowed;
  _about->gotoAndStop(1);

  addChild(_selectLevel);
  _selectLevel->y = kStowed;
  // It comes in with a fade over the title (and, kept ready again as a level ends, over it).
  rt_.keepReady(_selectLevel, true);
  levelOpening_ = LevelController::openingArt(rt_);
  // Each point answers a tap as itself: its name tells the level.
  for (int k = 1; k <= kPointCount; ++k)
    if (auto* p = _selectLevel->getChildByName("point" + std::to_string(k))) p->mouseChildren = false;

  startADS();
  armTitleButtons();
}

void main::placeTitlePanel() {
  // The cover picture inside the title's panel is redrawn through the root's perspective.
  auto panel = _coperta->childNamed("panel");
  if (!panel) return;
  std::shared_ptr<rt::Bitmap> picture;
  for (const auto& c : panel->children())
    if ((picture = std::dynamic_pointer_cast<rt::Bitmap>(c))) break;
  if (!picture) return;
  titlePanel_ = std::make_shared<ProjectedPanel>(
      rt_, picture->image, rt::Rect{picture->x, picture->y, picture->width, picture->height}, _coperta);
  titlePanel_->name = picture->name;
  std::size_t at = static_cast<std::size_t>(panel->childIndex(picture.get()));
  panel->removeChild(picture.get());
  panel->addChildAt(titlePanel_, at);
}

void main::setupPerspective() {
  if (!titlePanel_) return;
  Perspective p;
  p.fieldOfView = 81.890583;
  rt::Transform t = globalTransform();
  p.centerX = t.tx + 240 * t.sx;
  p.centerY = t.ty + 400 * t.sy;
  p.stageWidth = rt::Runtime::kDesignWidth;
  titlePanel_->perspective = p;
}

void main::startADS() {
  rt::BannerService& service = rt_.banner();
  if (!service.isSupported()) {
    banner_ = nullptr;
    return;
  }
  banner_ = &service;
  service.setLogging(true);
  service.setProductionMode(true);
  const std::string& unit = rt_.options().bannerUnit;
  service.setUnitId(unit);
  service.createBanner(rt::BannerService::Size::Standard, rt::BannerService::Position::TopCenter, "TopBanner",
                       unit, true);
}

// ---- Title

rt::DisplayObject* main::titleButton(const char* buttonName) const {
  return _coperta->getChildByName(buttonName);
}

void main::armTitleButtons() {
  if (auto* b = titleButton("playbtn"))
    b->arm(playSelectLevel_, rt::TapKind::Click, guarded(&main::playSelectLevel));
  if (auto* b = titleButton("aboutbtn")) b->arm(about_, rt::TapKind::Click, guarded(&main::about));
  if (auto* b = titleButton("exitbtn")) b->arm(exitApp_, rt::TapKind::Press, guarded(&main::exitApp));
}

void main::disarmTitleButtons() {
  playSelectLevel_.reset();
  about_.reset();
  exitApp_.reset();
}

void main::playSelectLevel() {
  disarmTitleButtons();
  if (soundFxBoolean) _clickSound.play();
  rt_.tween(_coperta, kFade, {{rt::TweenProp::Alpha, 0}});
  _selectLevel->y = 0;
  _selectLevel->alpha = 0;
  rt_.tween(_selectLevel, kFade, {{rt::TweenProp::Alpha, 1}});
  // A level shows the face beneath the screens at its side from its fade's first frame.
  rt_.keepReady(backdrop(), true);
  keepLevelOpeningReady(true);
  checkWhichLevelisDisponible();
}

void main::keepSelectReady() {
  rt_.keepReady(_selectLevel, true);
  keepLevelOpeningReady(true);
}

void main::keepLevelOpeningReady(bool ready) {
  if (ready)
    rt_.keepReadyAs(levelOpening_, shared_from_this());
  else
    rt_.keepReady(levelOpening_, false);
}

std::shared_ptr<const rt::DisplayObject> main::backdrop() const {
  return children().empty() ? nullptr : children().front();
}

void main::aboutFading(bool fading) {
  if (auto* b = titleButton("aboutbtn")) b->mouseEnabled = b->mouseChildren = !fading;
}

void main::about() {
  disarmTitleButtons();
  // A fade-out still running from the last visit must not stow the screen just opened.
  rt_.tween(_about, 0, {{rt::TweenProp::Alpha, 1}});
  aboutFading(false);
  _about->mouseEnabled = _about->mouseChildren = true;
  _about->alpha = 1;
  _about->y = 0;
  _about->gotoAndPlay(2);
}

void main::exitApp() {
  disarmTitleButtons();
  if (soundFxBoolean) _clickSound.play();
  rt_.after(weak_from_this(), kExitDelay, [this] { rt_.exit(); });
}

// ---- Level select

void main::checkWhichLevelisDisponible() {
  str = readProgress(rt_.files());
  _selectLevel->mouseEnabled = _selectLevel->mouseChildren = true;

  if (auto* back = _selectLevel->getChildByName("__backToMenu"))
    back->arm(returnToMainMenu_, rt::TapKind::Click, guarded(&main::returnToMainMenu));

  if (banner_) banner_->hideAll();

  selectArrayLevelPoint.clear();
  for (int k = 1; k <= kPointCount; ++k)
    selectArrayLevelPoint.push_back(_selectLevel->childNamed("point" + std::to_string(k)));

  auto prohibit = [](const std::shared_ptr<rt::DisplayObject>& point) -> rt::DisplayObject* {
    return point ? point->getChildByName("prohibit") : nullptr;
  };
  for (const auto& p : selectArrayLevelPoint)
    if (auto* lock = prohibit(p)) lock->visible = true;
  const int n = unlockedPoints(str);
  for (int k = 1; k <= n; ++k)
    if (auto* lock = prohibit(selectArrayLevelPoint[static_cast<std::size_t>(k - 1)])) lock->visible = false;

  // Leaving the screen before the points are armed drops this arming.
  const std::uint64_t opening = ++selectOpening_;
  rt_.after(weak_from_this(), kPointsArmDelay, [this, opening] {
    if (opening == selectOpening_) armUnlockedPoints();
  });
}

void main::armUnlockedPoints() {
  const int n = unlockedPoints(str);
  std::weak_ptr<rt::DisplayObject> self = weak_from_this();
  for (std::size_t i = 0;
       static_cast<int>(i) < n && i < selectArrayLevelPoint.size() && i < playLevel_.size(); ++i) {
    if (auto& p = selectArrayLevelPoint[i])
      p->arm(playLevel_[i], rt::TapKind::Click, [self, this](const rt::TapEvent& e) {
        if (self.lock()) playLevel(e);
      });
  }
}

void main::disarmPoints() {
  ++selectOpening_;
  for (rt::TapListener& point : playLevel_) point.reset();
}

void main::returnToMainMenu() {
  returnToMainMenu_.reset();
  disarmPoints();
  if (soundFxBoolean) _clickSound.play();
  // While it fades over the title the screen lets taps through, so the title's buttons
  // (armed at once, below) answer as soon as they show.
  _selectLevel->mouseEnabled = _selectLevel->mouseChildren = false;
  std::weak_ptr<rt::DisplayObject> screen = _selectLevel;
  rt_.tween(_selectLevel, kFade, {{rt::TweenProp::Alpha, 0}}, [screen] {
    if (auto s = screen.lock()) s->y = kStowed;
  });
  rt_.tween(_coperta, kFade, {{rt::TweenProp::Alpha, 1}});
  rt_.keepReady(backdrop(), false);  // the title hides it
  keepLevelOpeningReady(false);
  armTitleButtons();
}

void main::playLevel(const rt::TapEvent& e) {
  int k = e.target ? levelOfPoint(e.target->name) : 0;
  if (k == 0 && e.currentTarget) k = levelOfPoint(e.currentTarget->name);
  if (k == 0) return;

  std::weak_ptr<rt::DisplayObject> screen = _selectLevel;
  rt_.tween(_selectLevel, kFade, {{rt::TweenProp::Alpha, 0}}, [screen] {
    if (auto s = screen.lock()) s->y = kStowed;
  });
  disarmPoints();
  if (soundFxBoolean) _clickSound.play();
  // Beneath a level its pictures would only add to the level's own, until the level ends.
  rt_.keepReady(_selectLevel, false);
  keepLevelOpeningReady(false);  // the level's own pictures now

  auto level = std::make_shared<LevelController>(rt_, k);
  if (level->name.empty()) level->name = "_level" + std::to_string(k);
  _level[static_cast<std::size_t>(k - 1)] = level;
  addChild(level);
  level->alpha = 0;
  if (banner_) banner_->showAll();
  rt_.tween(level, kFade, {{rt::TweenProp::Alpha, 1}});
}

// ---- Back key

void main::backKey() {
  const rt::TapListener* back = nullptr;
  // Levels are added after the screens, so a running one stands above them all.
  for (auto it = children().rbegin(); it != children().rend() && !back; ++it)
    if (auto* level = dynamic_cast<LevelController*>(it->get())) back = &level->backListener();
  if (!back && _about->y == 0 && _about->alpha == 1)
    back = &_about->backListener();
  else if (!back && _selectLevel->y == 0)
    back = &returnToMainMenu_;
  // The button in front decides: an unarmed one (a screen still opening) lets nothing through.
  rt::DisplayObject* button = back ? back->object() : nullptr;
  if (!button) return;
  auto hold = button->shared_from_this();  // whatever the handler removes, the button lives on
  button->dispatchTap(rt::TapKind::Click, button);
}

bool main::awayFromTitle() const {
  for (const auto& c : children())
    if (dynamic_cast<const LevelController*>(c.get())) return true;
  // A screen is on the stage (y 0) from the moment it starts to open until it has faded out.
  return _about->y == 0 || _selectLevel->y == 0;
}

void main::writeProgress(int unlockValue) {
  std::string why;
  if (game::writeProgress(rt_.files(), unlockValue, &why)) return;
  // The win is lost: the player is told, and so is whoever reads the log.
  rt_.warn("progress could not be saved to " + rt_.files().resolve(kProgressPath).string() + ": " + why);
  SaveNotice::show(*this);
}

}  // namespace game
