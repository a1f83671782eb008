#include "bombs/bomb.h"

#include "actors/player.h"
#include "actors/walker.h"
#include "level/level_state.h"
#include "runtime/fields.h"

namespace game {

namespace {

constexpr rt::Ms kFuseMs = 3000;
constexpr rt::Ms kStandardCleanUpMs = 1000;
constexpr rt::Ms kArmCleanUpMs = 950;
constexpr rt::Ms kCentreCleanUpMs = 1200;
constexpr double kUnderFigureAlpha = 0.55;

struct Direction {
  int di, dj;
};
// The order in which blasts clear bricks and the double blast walks its rings.
constexpr Direction kRightLeftDownUp[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// Removes a blast clip from wherever it stands, unless it is already gone.
void removeClip(const std::weak_ptr<rt::Clip>& clip) {
  if (auto c = clip.lock()) c->removeFromParent();
}

}  // namespace

bomb::bomb(rt::Runtime& runtime, LevelState& level)
    : rt::Clip(runtime, "bomb"),
      _explodeSound(runtime, "explodeSound"),
      _zombiePain(runtime, "zombiePain"),
      level_(level) {
  name = "bomb";
  // Only a picture: a tap on it reaches what lies beneath (the touch pad).
  mouseEnabled = mouseChildren = false;
  // Laid on top of the figure, it would hide it: while the figure stands on its cell the bomb's
  // picture is shown see-through. Looked at on each of its frames, so it costs nothing more.
  for (int f = 1; f <= totalFrames(); ++f) addFrameScript(f, [this] { showFigureThrough(); });
}

void bomb::showFigureThrough() {
  const playerA* figure = level_._playerA.get();
  const bool under = figure && figure->visible &&
                     figure->i_tempNR_TOfindPlayerAintoBoardArray == i_position &&
                     figure->j_tempNR_TOfindPlayerAintoBoardArray == j_position;
  for (const auto& c : children()) c->alpha = under ? kUnderFigureAlpha : 1;
}

void bomb::reflect(rt::Fields& f) {
  f("i_position", i_position);
  f("j_position", j_position);
}

void bomb::init() {
  if (const playerA* figure = level_._playerA.get()) {
    x = figure->x;
    y = figure->y;
    i_position = figure->i_tempNR_TOfindPlayerAintoBoardArray;
    j_position = figure->j_tempNR_TOfindPlayerAintoBoardArray;
  }
  showFigureThrough();
  // Read while the fuse burns, so the blast's frame does not decode them.
  if (level_.soundFx()) {
    _explodeSound.prepare();
    _zombiePain.prepare();
  }
  // Tied to the bomb: a level torn down early takes its fuse with it.
  runtime().after(weak_from_this(), kFuseMs, [this] { activate_explosion_poof(); });
}

int bomb::cell(int r, int c) const {
  if (r < 0 || r >= kBoardRows || c < 0 || c >= kBoardCols) return kWall;
  return level_.level[r][c];
}

bool bomb::clearIfBrick(int r, int c) {
  if (cell(r, c) != kBrick) return false;
  level_.clearBrick(r, c);
  return true;
}

void bomb::activate_explosion_poof() {
  visible = false;
  if (level_.soundFx()) _explodeSound.play();
  if (!level_._playerATRAIESTE) {
    removeFromParent();  // the runtime keeps this bomb alive until the call returns
    return;
  }
  if (level_._thunderAFostLuat) {
    explozieDubla();
    return;
  }
  standardBlast();
}

std::shared_ptr<rt::Clip> bomb::placePoof(double px, double py) {
  auto poof = std::make_shared<rt::Clip>(runtime(), "poof");
  poof->name = "poof";
  poof->mouseEnabled = poof->mouseChildren = false;  // lies over the pad for a second
  poof->x = px;
  poof->y = py;
  level_.addBlast(poof);
  poofs_.push_back(poof);
  return poof;
}

void bomb::hitTests(std::initializer_list<rt::DisplayObject*> clips) {
  hitTests(std::vector<rt::DisplayObject*>(clips));
}

void bomb::hitTests(const std::vector<rt::DisplayObject*>& clips) {
  auto touches = [&clips](const rt::DisplayObject* point) {
    if (!point) return false;
    for (rt::DisplayObject* clip : clips) {
      rt::DisplayObject* own = clip ? clip->getChildByName("colisionPointPoof") : nullptr;
      if (own && own->hitTestObject(*point)) return true;
    }
    return false;
  };

  if (playerA* figure = level_._playerA.get(); figure && touches(figure->colisionPoint.get())) {
    figure->dropKeyboard();
    figure->park();
    if (level_._playerATRAIESTE) level_.lose(LevelState::Loss::Blasted);
    level_._playerATRAIESTE = false;
  }
  for (enemy* walker : {level_._enemyA.get(), level_._enemyB.get(), level_._enemyC.get()}) {
    if (!walker || !touches(walker->colisionPointEnemy.get())) continue;
    if (walker->visible) level_.walkerDown(walker->x, walker->y);
    walker->aliveFlag() = false;
    walker->visible = false;
    if (level_.soundFx()) _zombiePain.play();
  }
}

void bomb::standardBlast() {
  const int i = i_position, j = j_position;
  std::vector<rt::DisplayObject*> clips;
  clips.push_back(placePoof(x, y).get());
  if (cell(i, j - 1) != kWall) clips.push_back(placePoof(x - kCellPx, y).get());
  if (cell(i, j + 1) != kWall) clips.push_back(placePoof(x + kCellPx, y).get());
  if (cell(i - 1, j) != kWall) clips.push_back(placePoof(x, y - kCellPx).get());
  if (cell(i + 1, j) != kWall) clips.push_back(placePoof(x, y + kCellPx).get());
  hitTests(clips);

  runtime().after(weak_from_this(), kStandardCleanUpMs, [this] {
    auto placed = std::move(poofs_);
    poofs_.clear();
    for (const auto& c : placed) c->removeFromParent();
    removeFromParent();  // the runtime keeps this bomb alive until the call returns
  });

  for (const auto& d : kRightLeftDownUp) clearIfBrick(i + d.di, j + d.dj);
}

void bomb::explozieDubla() {
  const int i = i_position, j = j_position;
  std::shared_ptr<rt::Clip> centre = placePoof(x, y);
  runtime().after(weak_from_this(), kCentreCleanUpMs, [this, centre = std::weak_ptr<rt::Clip>(centre)] {
    removeClip(centre);
    poofs_.clear();
    removeFromParent();  // the runtime keeps this bomb alive until the call returns
  });

  // First ring: it clears its bricks as it goes, so the second ring passes through them.
  for (const auto& d : kRightLeftDownUp) {
    const int value = cell(i + d.di, j + d.dj);
    if (value != kFree && value != kBrick) continue;
    auto arm = placePoof(x + kCellPx * d.dj, y + kCellPx * d.di);
    hitTests({centre.get(), arm.get()});
    runtime().after(weak_from_this(), kArmCleanUpMs,
                    [arm = std::weak_ptr<rt::Clip>(arm)] { removeClip(arm); });
    clearIfBrick(i + d.di, j + d.dj);
  }
  for (const auto& d : kRightLeftDownUp) {
    if (cell(i + d.di, j + d.dj) != kFree) continue;
    const int value = cell(i + 2 * d.di, j + 2 * d.dj);
    if (value != kFree && value != kBrick) continue;
    auto arm = placePoof(x + 2 * kCellPx * d.dj, y + 2 * kCellPx * d.di);
    hitTests({arm.get()});
    runtime().after(weak_from_this(), kArmCleanUpMs,
                    [arm = std::weak_ptr<rt::Clip>(arm)] { removeClip(arm); });
    clearIfBrick(i + 2 * d.di, j + 2 * d.dj);
  }
}

}  // namespace game
