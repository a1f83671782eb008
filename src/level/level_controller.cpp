/*
 * Runs one level from its opening banner to the fade back to the level select. init copies the
 * layout and builds the board, the hidden pickups and the HUD; a tap on the banner then leads to
 * startPlay, which brings in the actors and the pad and starts a one-second timer. Bombs change
 * the board through clearBrick and record hits in shared state such as loss and _playerATRAIESTE.
 * countdown_count reads that state at each tick and picks the ending, after which
 * goToSlectLevelandRemoveThisLevel fades the level out and the level select in. Tweens and delayed
 * calls hold the level or its clips weakly and do nothing once these are gone.
 */
#include "level/level_controller.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "actors/player.h"
#include "actors/turret.h"
#include "actors/walker.h"
#include "app/main.h"
#include "bombs/bomb.h"
#include "runtime/fields.h"

namespace game {
namespace {

constexpr rt::Ms kTickMs = 1000;
constexpr rt::Ms kPickupRevealMs = 3500;
constexpr rt::Ms kHideFigureMs = 800;
constexpr rt::Ms kLeaveDelayMs = 1500;
constexpr double kFadeSeconds = 3;
constexpr double kBannerSlideSeconds = 1;
constexpr int kMusicLoops = 9999;

// HUD look: parchment text on a dark castle-stone box with a gold rim, matching the banner art.
constexpr rt::Color kHudText{255, 226, 140, 255};
constexpr rt::Color kHudBackground{46, 36, 30, 255};
constexpr rt::Color kHudBorder{201, 160, 72, 255};
// The last seconds: white on alarm red, ticking.
constexpr int kWarningSeconds = 10;
constexpr rt::Color kWarnText{255, 255, 255, 255};
constexpr rt::Color kWarnBackground{200, 30, 36, 255};
constexpr rt::Color kWarnBorder{255, 214, 90, 255};
// Room at the left of each HUD box for the picture of what it counts.
constexpr double kHudIconRoom = 28;
constexpr double kHudIconSize = 24;
constexpr double kCardFadeSeconds = 0.15;
constexpr rt::Ms kWalkerFallMs = 1100;

// Where the trees at the board's side and the intro banner stand.
constexpr double kTreesX = 695, kTreesY = 175;
constexpr double kBannerX = 150, kBannerY = 100;

std::shared_ptr<rt::Clip> makeClip(rt::Runtime& runtime, const char* cls, const char* name) {
  auto c = std::make_shared<rt::Clip>(runtime, cls);
  c->name = name;
  return c;
}

// The height of 30 is used again in createCountDown, both to centre the icon and, with a gap of 5,
// to stack the boxes; change them together.
std::shared_ptr<rt::TextField> makeHudBox(rt::Runtime& runtime, const char* name) {
  auto t = std::make_shared<rt::TextField>(runtime, 99, 30);
  t->name = name;
  return t;
}

}  // namespace

// Makes the actors, HUD boxes and pictures up front without putting them on the stage; BuildMap,
// createCountDown and startPlay add them later. All three walkers are made even when the row
// leaves one out, so a non-null _enemyB does not mean that walker is in play. Only the turret and
// the timer wait for startPlay.
LevelController::LevelController(rt::Runtime& runtime, int levelNumber)
    : rt::DisplayObject(runtime),
      LevelState(levelRow(levelNumber)),
      number(levelNumber),
      row(levelRow(levelNumber)),
      _bgSound(runtime, "bgSound"),
      _crowd(runtime, "crowd"),
      _nextLevSound(runtime, "nextLevSound"),
      _clickSound(runtime, "clickSound"),
      caughtSting_(runtime, "caughtSting"),
      blastedSting_(runtime, "blastedSting"),
      shotSting_(runtime, "shotSting"),
      timeUpSting_(runtime, "timeUpSting"),
      clockTick_(runtime, "clockTick") {
  // The actors take a reference to this level while it is still being constructed, so at this
  // point they can count only on the LevelState base and the members initialised above.
  _playerA = std::make_shared<playerA>(runtime, *this);
  _enemyA = makeEnemyA(runtime, *this);
  _enemyB = makeEnemyB(runtime, *this);
  _enemyC = makeEnemyC(runtime, *this);
  // Names only for the dump; nothing looks these objects up by name.
  for (auto [obj, nm] : {std::pair<rt::DisplayObject*, const char*>{_playerA.get(), "_playerA"},
                         {_enemyA.get(), "_enemyA"},
                         {_enemyB.get(), "_enemyB"},
                         {_enemyC.get(), "_enemyC"}})
    if (obj->name.empty()) obj->name = nm;
  _backToMenu = makeClip(runtime, "backToMenu", "_backToMenu");
  _copaci = makeClip(runtime, "copaci", "_copaci");
  _doors = makeClip(runtime, "doors", "_doors");
  _touchController = makeClip(runtime, "touchController", "_touchController");
  _medievalBanner = makeClip(runtime, "medievalBanner", "_medievalBanner");
  medievalText = _medievalBanner->child<rt::TextField>("medievalText");
  countdownTXT = makeHudBox(runtime, "countdownTXT");
  countBombTXT = makeHudBox(runtime, "countBombTXT");
  displayForm(row.seconds);  // fills minute and remainingSeconds
  endingCard_ = makeClip(runtime, "endingCard", "endingCard");
  // Over the board, yet every tap goes through to what lies beneath (the pad after a hit).
  endingCard_->x = 120;  // centred on the board
  endingCard_->y = 185;
  endingCard_->mouseEnabled = false;
  endingCard_->mouseChildren = false;
}

LevelController::~LevelController() = default;

// Uses the same clip classes and positions as BuildMap, through the shared kTrees and kBanner
// constants, so that this art matches the first frame of the real level.
std::shared_ptr<rt::DisplayObject> LevelController::openingArt(rt::Runtime& runtime) {
  // The two biggest pictures of a level's first frame (at 2560 x 1440, 25 of its 43 ms); the
  // board's tiles are small, made beside the frame.
  auto art = std::make_shared<rt::DisplayObject>(runtime);
  for (const auto& [clip, x, y] :
       {std::tuple{makeClip(runtime, "copaci", "_copaci"), kTreesX, kTreesY},
        std::tuple{makeClip(runtime, "medievalBanner", "_medievalBanner"), kBannerX, kBannerY}}) {
    clip->x = x;
    clip->y = y;
    art->addChild(clip);
  }
  return art;
}

// Lists the state for the dump. Several entries are empty for part of a level's life:
// countdown_timer is null until the banner has slid away, hence the test before running(), and
// _reclaimer stays null on levels without a turret.
void LevelController::reflect(rt::Fields& f) {
  f("number", number);
  f.grid("level", level);
  f("pozitiaDOORS_InArray_cumArVeniX", pozitiaDOORS_InArray_cumArVeniX);
  f("pozitiaDOORS_InArray_cumArVeniY", pozitiaDOORS_InArray_cumArVeniY);
  f("pozitiaKEY_InArray_cumArVeniX", pozitiaKEY_InArray_cumArVeniX);
  f("pozitiaKEY_InArray_cumArVeniY", pozitiaKEY_InArray_cumArVeniY);
  f("pozitiaThunder_InArray_cumArVeniX", pozitiaThunder_InArray_cumArVeniX);
  f("pozitiaThunder_InArray_cumArVeniY", pozitiaThunder_InArray_cumArVeniY);
  f("_playerATRAIESTE", _playerATRAIESTE);
  f("_playerAFINISH", _playerAFINISH);
  f("_enemyATRAIESTE", _enemyATRAIESTE);
  f("_enemyBTRAIESTE", _enemyBTRAIESTE);
  f("_enemyCTRAIESTE", _enemyCTRAIESTE);
  f("_thunderAFostLuat", _thunderAFostLuat);
  f("_destroyParticleBoolean", _destroyParticleBoolean);
  f("countdown_number", countdown_number);
  f("countBomb", countBomb);
  f.object("_playerA", _playerA);
  f.object("_enemyA", _enemyA);
  f.object("_enemyB", _enemyB);
  f.object("_enemyC", _enemyC);
  f.object("_backToMenu", _backToMenu);
  f.object("_copaci", _copaci);
  f.object("_doors", _doors);
  f.object("_touchController", _touchController);
  f.object("_medievalBanner", _medievalBanner);
  f.object("medievalText", medievalText);
  f.object("countdownTXT", countdownTXT);
  f.object("countBombTXT", countBombTXT);
  f("myTextFormat", myTextFormat.font + " " + std::to_string(myTextFormat.size) +
                        (myTextFormat.bold ? " bold" : "") + (myTextFormat.center ? " centred" : ""));
  f("minute", minute);
  f("remainingSeconds", remainingSeconds);
  f("bgSoundChannel", bgSoundChannel.active());
  f("countdown_timer", countdown_timer && countdown_timer->running());
  f.object("_reclaimer", _reclaimer);
}

// Gives null while the level is not a child of main, as before it is added or after it is removed.
// soundFx and music then answer false, so a detached level starts no sounds.
game::main* LevelController::shell() const {
  return dynamic_cast<game::main*>(parent());
}

bool LevelController::soundFx() const {
  const game::main* m = shell();
  return m && m->soundFxBoolean;
}

bool LevelController::music() const {
  const game::main* m = shell();
  return m && m->musicBoolean;
}

// ---- Set-up

void LevelController::init() {
  // A copy of the layout, since clearBrick writes to level during play; the row's layout stays
  // whole for the next time the level is opened. It has to come first, because BuildMap reads the
  // cells for both the pickups and the tiles.
  level = *row.layout;
  BuildMap();
  createCountDown();
  likelyArt_ = std::make_shared<rt::DisplayObject>(runtime());
  auto open = std::make_shared<rt::Clip>(runtime(), "doors");
  open->gotoAndStop(2);
  for (auto clip :
       {std::make_shared<rt::Clip>(runtime(), "bomb"), std::make_shared<rt::Clip>(runtime(), "poof"), open})
    likelyArt_->addChild(clip);
  // What a blast uncovers comes on in the blast's own frame, the busiest there is.
  for (const char* pickup : {"_key", "_thunder"})
    if (const rt::DisplayObject* p = getChildByName(pickup))
      likelyArt_->addChild(std::make_shared<rt::Clip>(runtime(), p->className()));
  // The pickups looked up above exist only once BuildMap has run, and _thunder only on a level
  // with the power-up, so this stays after the map is built.
  const auto self = shared_from_this();
  runtime().keepLikelyAs(likelyArt_, self);
  for (const auto& o : comingIntoPlay()) runtime().keepLikelyAs(o, self);
}

// The one list of objects that init announces as likely and startPlay releases again when they go
// on the stage. Both must use it, or an object would be announced and not released. The turret is
// absent because it is not made until startPlay.
std::vector<std::shared_ptr<rt::DisplayObject>> LevelController::comingIntoPlay() const {
  std::vector<std::shared_ptr<rt::DisplayObject>> all{_playerA, _touchController};
  for (const auto& [walker, on] :
       {std::pair{_enemyA, row.walkerA}, {_enemyB, row.walkerB}, {_enemyC, row.walkerC}})
    if (on) all.push_back(walker);
  return all;
}

// Lays the stage from back to front. The pickups are added before the tiles, so a brick's tile
// covers whatever lies in its cell; the door and the banner come after and lie over the tiles.
void LevelController::BuildMap() {
  if (music()) bgSoundChannel = _bgSound.play(kMusicLoops);

  _backToMenu->x = 675;
  _backToMenu->y = 65;
  addChild(_backToMenu);
  _copaci->x = kTreesX;
  _copaci->y = kTreesY;
  addChild(_copaci);

  if (row.powerUp)
    calculateAndPutRandomTheKeyAndThunderUnderTheBambus();
  else
    calculateAndPutRandomTheKeyUnderTheBambus();

  // The board (ground, pickups, cell tiles, door) is drawn from cached pictures, made again only
  // when a part of it changes: a brick cleared, the key shown, the door opened. They are opaque
  // squares, so the pictures are copied rather than blended.
  for (int i = 0; i < kBoardRows; ++i) {
    for (int j = 0; j < kBoardCols; ++j) {
      auto ground = std::make_shared<rt::Clip>(runtime(), "brick");
      // The ground squares step by 49 pixels, not 50, and start one pixel off the board: columns
      // 0, 1 and 13 stand at x = -1, 48 and 636. The tiles below keep the exact 50-pixel grid.
      ground->x = kCellPx * j - (j + 1);
      ground->y = kCellPx * i - (i + 1);
      // No separator is needed between the indices while the row is a single digit: grass112 can
      // only be row 1, column 12. More than ten rows would make such names ambiguous.
      ground->name = "grass" + std::to_string(i) + std::to_string(j);
      ground->cacheAsBitmap = true;
      addChild(ground);
      ground->gotoAndStop(1);
      // Pushes the ground below the pickups, which are already on the stage by now.
      moveToBottom(ground.get());

      auto tile = std::make_shared<rt::Clip>(runtime(), "brick");
      tile->x = kCellPx * j;
      tile->y = kCellPx * i;
      // clearBrick finds the tile again by this name, so both must build it with brickName.
      tile->name = brickName(i, j);
      tile->cacheAsBitmap = true;
      addChild(tile);
      // Frames count from 1 and cell values from 0: free ground shows frame 1, a wall frame 2, a
      // brick frame 3.
      tile->gotoAndStop(level[i][j] + 1);
    }
  }
  _doors->x = kCellPx * pozitiaDOORS_InArray_cumArVeniX;
  _doors->y = kCellPx * pozitiaDOORS_InArray_cumArVeniY;
  _doors->cacheAsBitmap = true;
  addChild(_doors);

  _medievalBanner->x = kBannerX;
  _medievalBanner->y = kBannerY;
  addChild(_medievalBanner);
  if (medievalText)
    medievalText->text = "Find the key to enter in castle. You have available " + std::string("\n") +
                         std::to_string(row.seconds) + " seconds and " + std::to_string(row.bombs) +
                         " bombs.";
  // The tap handler keeps only a weak pointer, so it does not hold the level alive and does
  // nothing if the level has gone.
  std::weak_ptr<DisplayObject> self = weak_from_this();
  _medievalBanner->arm(startPlay_, rt::TapKind::Click, [self](const rt::TapEvent&) {
    if (auto lc = std::static_pointer_cast<LevelController>(self.lock())) lc->startPlay();
  });
}

void LevelController::createCountDown() {
  myTextFormat.font = "Arial";
  myTextFormat.size = 22;
  myTextFormat.bold = true;
  myTextFormat.underline = false;
  myTextFormat.center = true;
  myTextFormat.color = kHudText;

  // The clock box stands at y = 0 and the bomb box at y = 35.
  double boxY = 0;
  for (const auto& box : {countdownTXT, countBombTXT}) {
    box->x = 700;
    box->y = boxY;
    boxY += 35;
    box->border = true;
    box->background = true;
    box->wordWrap = true;
    box->borderColor = kHudBorder;
    box->backgroundColor = kHudBackground;
    box->format = myTextFormat;
    box->indent = kHudIconRoom;
    addChild(box);
  }
  for (auto [box, art] : {std::pair{countdownTXT, "hud_clock"}, std::pair{countBombTXT, "hud_bomb"}}) {
    auto icon = std::make_shared<rt::Bitmap>(runtime(), art, kHudIconSize, kHudIconSize);
    icon->name = "icon";
    // With a room of 28 and an icon of 24 this gives x = 3, and the next line gives y = 3 in the
    // 30-high box, so the gap is the same at the left and the top.
    icon->x = (kHudIconRoom - kHudIconSize) / 2 + 1;
    icon->y = (30 - kHudIconSize) / 2;
    // As a child of the box the icon moves with it; warnTime looks it up by the name "icon" to
    // swap its picture.
    box->addChild(icon);
  }
  countBombTXT->text = std::to_string(countBomb);
  countdownTXT->text = displayForm(countdown_number);
}

// Turns seconds into clock text and, as a side effect, stores the parts in minute and
// remainingSeconds: 125 gives 2 and 5 and the text "02:05". The leading 0 is fixed, so the minutes
// keep two digits up to 599 seconds; whole hours are dropped.
std::string LevelController::displayForm(int s) {
  // Only a turret hit takes the count below zero, and that tick shows "00:00" anyway.
  s = std::max(s, 0);
  minute = (s % 3600) / 60;
  remainingSeconds = s % 60;
  return "0" + std::to_string(minute) + (remainingSeconds >= 10 ? ":" : ":0") +
         std::to_string(remainingSeconds);
}

// ---- Key and power-up

int LevelController::drawIndex(double u, int n) {
  // Rounds u * (n - 1) to the nearest index, so the first and last get half the share of the
  // others. With n = 5, u below 0.125 gives 0, u = 0.5 gives 2 and u from 0.875 gives 4. The clamp
  // holds the result in range should u reach 1. For n = 0 the answer 0 is no valid index, so
  // callers must rule out an empty list first.
  if (n <= 1) return 0;
  int k = static_cast<int>(std::floor(u * (n - 1) + 0.5));
  return std::clamp(k, 0, n - 1);
}

void LevelController::calculateAndPutRandomTheKeyUnderTheBambus() {
  placePickups(false);
}

void LevelController::calculateAndPutRandomTheKeyAndThunderUnderTheBambus() {
  placePickups(true);
}

// Picks brick cells for the key and, if asked, the power-up, and puts their pictures there. It
// needs level filled in, and must run before the tiles are added so that the bricks end up on top.
void LevelController::placePickups(bool withPowerUp) {
  std::vector<std::pair<int, int>> candidates;
  for (int i = 0; i < kBoardRows; ++i)
    for (int j = 0; j < kBoardCols; ++j)
      if (level[i][j] == kBrick) candidates.emplace_back(i, j);
  // Every layout has bricks; a board without any simply hides nothing.
  if (candidates.empty()) return;
  const int n = static_cast<int>(candidates.size());

  // The key is drawn first, then the power-up. What a given seed produces depends on the number
  // and order of these draws, so a change here alters the replay of recorded games. The draws are
  // independent, and both may land on the same cell.
  const auto keyCell = candidates[drawIndex(runtime().random(), n)];
  std::pair<int, int> powerCell{-1, -1};
  if (withPowerUp) powerCell = candidates[drawIndex(runtime().random(), n)];

  auto place = [this](const char* cls, const char* nm, std::pair<int, int> cell) {
    auto clip = makeClip(runtime(), cls, nm);
    // Cells are (row, column) pairs, so the second part gives x and the first gives y: cell (3, 7)
    // stands at x = 350, y = 150.
    clip->x = kCellPx * cell.second;
    clip->y = kCellPx * cell.first;
    clip->cacheAsBitmap = true;
    clip->mouseEnabled = clip->mouseChildren = false;  // only a picture
    addChild(clip);
    // Transparent, yet already a child of the level, so that a lookup by name finds it before it
    // is revealed.
    clip->alpha = 0;
    return std::weak_ptr<rt::Clip>(clip);
  };

  // X holds the column and Y the row, so the cell is read as level[Y][X].
  pozitiaKEY_InArray_cumArVeniX = keyCell.second;
  pozitiaKEY_InArray_cumArVeniY = keyCell.first;
  std::weak_ptr<rt::Clip> key = place("key", "_key", keyCell);
  std::weak_ptr<rt::Clip> thunder;
  if (withPowerUp) {
    pozitiaThunder_InArray_cumArVeniX = powerCell.second;
    pozitiaThunder_InArray_cumArVeniY = powerCell.first;
    thunder = place("thunder", "_thunder", powerCell);
  }
  // The reveal is timed from the building of the map, not from the start of play. The weak
  // pointers let it pass over a pickup that no longer exists.
  runtime().after(weak_from_this(), kPickupRevealMs, [key, thunder] {
    if (auto k = key.lock()) k->alpha = 1;
    if (auto t = thunder.lock()) t->alpha = 1;
  });
}

// ---- Play

void LevelController::startPlay() {
  // Dropped before the slide begins, so a second tap on the moving banner cannot start play twice.
  startPlay_.reset();
  std::weak_ptr<DisplayObject> self = weak_from_this();
  runtime().tween(_medievalBanner, kBannerSlideSeconds, {{rt::TweenProp::Y, -400}}, [self] {
    auto lc = std::static_pointer_cast<LevelController>(self.lock());
    if (!lc) return;
    lc->removeChild(lc->_medievalBanner.get());
    for (const auto& o : lc->comingIntoPlay()) lc->runtime().keepReady(o, false);  // in play now
    // Added in drawing order: figure, walkers, turret, and last the pad, which lies over them all.
    lc->addChild(lc->_playerA);
    if (lc->row.walkerA) lc->addChild(lc->_enemyA);
    if (lc->row.walkerB) lc->addChild(lc->_enemyB);
    if (lc->row.walkerC) lc->addChild(lc->_enemyC);
    if (lc->row.turret) {
      lc->_reclaimer = std::make_shared<Reclaimer>(lc->runtime(), *lc);
      if (lc->_reclaimer->name.empty()) lc->_reclaimer->name = "_reclaimer";
      lc->addChild(lc->_reclaimer);
    }
    lc->_touchController->y = 200;
    lc->_touchController->cacheAsBitmap = true;  // pad buttons stand still, half transparent
    lc->addChild(lc->_touchController);
    for (const char* b : {"up", "down", "righte", "left"})
      if (rt::DisplayObject* button = lc->_touchController->getChildByName(b)) button->alpha = 0.4;
    if (rt::DisplayObject* button = lc->_touchController->getChildByName("putBomb")) button->alpha = 0.6;

    // The timer runs for a single tick; countdown_count starts it again for as long as the level
    // goes on.
    lc->countdown_timer = std::make_unique<rt::Timer>(lc->runtime(), kTickMs);
    // The timer is the level's own and goes with it, so its completion may call the level
    // directly; a plain pointer also keeps each tick free of allocation.
    lc->countdown_timer->onComplete = [level = lc.get()] { level->countdown_count(); };
    lc->countdown_timer->start();
    // Armed only now, so the Back button does nothing while the banner is up. returnSelectLevel
    // relies on the running timer to finish the level.
    lc->_backToMenu->arm(lc->returnSelectLevel_, rt::TapKind::Click, [self](const rt::TapEvent&) {
      if (auto l = std::static_pointer_cast<LevelController>(self.lock())) l->returnSelectLevel();
    });
  });
}

// Handles one tick and decides whether the level ends. The tests have a fixed order: a lost figure
// comes before a win, and a win before the clock, so a figure that gets through the door on the
// last second still wins. Hits and wins are acted on here, up to a second after they happen. Each
// ending stops the timer and calls goToSlectLevelandRemoveThisLevel; only the last branch restarts
// the timer, so the level ends once.
void LevelController::countdown_count() {
  countBombTXT->text = std::to_string(countBomb);
  countdown_number -= 1;
  countdownTXT->text = displayForm(countdown_number);

  auto stopMusic = [this] {
    if (music()) bgSoundChannel.stop();
  };
  if (!_playerATRAIESTE) {
    stopMusic();
    if (soundFx()) _crowd.play();
    countdownTXT->text = "00:00";
    countdown_timer->stop();
    // Any loss other than Caught is told as a blast.
    const bool caught = loss == Loss::Caught;
    if (soundFx()) (caught ? caughtSting_ : blastedSting_).play();
    showEnding(caught ? Ending::Caught : Ending::Blasted);
    goToSlectLevelandRemoveThisLevel();
  } else if (_playerAFINISH) {
    stopMusic();
    if (soundFx()) _nextLevSound.play();
    countdownTXT->text = "00:00";
    countdown_timer->stop();
    showEnding(Ending::Won);
    goToSlectLevelandRemoveThisLevel();
  } else if (countdown_number <= 0) {
    countdown_timer->stop();
    countdownTXT->text = "00:00";
    stopMusic();
    if (soundFx()) _crowd.play();
    // A hit was told at once, with its own sound; leaving by Back needs no telling why.
    if (!shot_ && !leftByBack_) {
      if (soundFx()) timeUpSting_.play();
      warnTime(true);
    }
    // Three endings share this branch, as each brings the count to zero or less. A hit is tested
    // first, so pressing Back after being shot still shows the turret's card.
    showEnding(shot_ ? Ending::Shot : leftByBack_ ? Ending::Left : Ending::OutOfTime);
    _playerA->dropKeyboard();
    _enemyATRAIESTE = false;
    _enemyBTRAIESTE = false;
    _enemyCTRAIESTE = false;
    // Set only after the branches above have been chosen; with the timer stopped, no later tick
    // can take this for a blast or a catch.
    _playerATRAIESTE = false;
    std::weak_ptr<playerA> figure = _playerA;
    runtime().after(weak_from_this(), kHideFigureMs, [figure] {
      if (auto p = figure.lock()) p->park();
    });
    goToSlectLevelandRemoveThisLevel();
  } else {
    countdown_timer->start();
    // With a limit of 10 the warning starts on the tick that shows 00:10 and the tick sound plays
    // down to 00:01; at zero the branch above takes over.
    if (countdown_number <= kWarningSeconds) {
      warnTime(true);
      if (soundFx()) clockTick_.play();
    }
  }
}

void LevelController::warnTime(bool on) {
  // Called on each of the last ticks, but only a change of state touches the box and its icon.
  if (on == warning_) return;
  warning_ = on;
  countdownTXT->format.color = on ? kWarnText : kHudText;
  countdownTXT->backgroundColor = on ? kWarnBackground : kHudBackground;
  countdownTXT->borderColor = on ? kWarnBorder : kHudBorder;
  if (auto icon = countdownTXT->child<rt::Bitmap>("icon")) icon->image = on ? "hud_clock_warn" : "hud_clock";
}

// Fills the ending card and fades it in. It may run twice for a turret hit, first from turretHit
// and again when the clock branch ends the level.
void LevelController::showEnding(Ending how) {
  static constexpr struct {
    const char* icon;
    const char* title;
    const char* hint;
  } kWords[] = {
      {"won", "Level cleared!", "Through the castle door"},
      {"caught", "Caught by a walker!", "Keep out of the walkers' way"},
      {"blasted", "Blown up!", "Step out of your bomb's reach"},
      {"shot", "Hit by the turret!", "Keep out of its line of fire"},
      {"timeUp", "Out of time!", "Find the key before the clock runs out"},
      {"left", "Level left", "Back to the map"},
  };
  // The ending's number is the index into kWords, so the rows must stay in the order of the Ending
  // values, and a new ending needs a row of its own.
  const auto& words = kWords[static_cast<int>(how)];
  // Goes through all the icons so that the one left showing by an earlier call is hidden; only the
  // chosen row's icon is visible.
  for (const auto& w : kWords)
    if (rt::DisplayObject* icon = endingCard_->getChildByName(std::string("icon_") + w.icon))
      icon->visible = &w == &words;
  if (auto t = endingCard_->child<rt::TextField>("title")) t->text = words.title;
  if (auto t = endingCard_->child<rt::TextField>("hint")) t->text = words.hint;
  if (endingCard_->parent() == this) return;  // a hit shown already: the words change only
  endingCard_->alpha = 0;
  addChild(endingCard_);
  runtime().tween(endingCard_, kCardFadeSeconds, {{rt::TweenProp::Alpha, 1}});
}

// Tells the player of the hit at once, and only for the first one. It does not end the level
// itself: countdown_count does that when it finds the count at zero or less, and uses shot_ to
// choose the card.
void LevelController::turretHit() {
  if (shot_) return;
  shot_ = true;
  if (soundFx()) shotSting_.play();
  showEnding(Ending::Shot);
}

// Plays the fall as a separate clip at the walker's place, since the bomb hides the walker itself
// right after this call. The bomb calls it only for a walker still visible, so the several hit
// tests of a double blast show one fall.
void LevelController::walkerDown(double px, double py) {
  auto fall = makeClip(runtime(), "walkerFall", "walkerFall");
  fall->x = px;
  fall->y = py;
  fall->mouseEnabled = false;
  fall->mouseChildren = false;
  addChild(fall);
  // Tied to the falling clip and holding it weakly, so the pending call does not keep the clip
  // alive.
  runtime().after(fall, kWalkerFallMs, [f = std::weak_ptr<rt::Clip>(fall)] {
    if (auto c = f.lock()) c->removeFromParent();
  });
}

void LevelController::returnSelectLevel() {
  returnSelectLevel_.reset();
  if (soundFx()) _clickSound.play();
  // Leaves through the normal clock path: the next tick takes 1 down to 0 and ends the level, with
  // leftByBack_ choosing the card and keeping the time-up sound silent.
  countdown_number = 1;
  leftByBack_ = true;
}

// Common end of every outcome, called once with the timer already stopped. The card stands for
// 1500 ms, then the level fades out over 3 seconds while the level select fades in, so the level
// is removed about 4.5 seconds after this call.
void LevelController::goToSlectLevelandRemoveThisLevel() {
  if (row.turret) _destroyParticleBoolean = true;

  std::weak_ptr<DisplayObject> self = weak_from_this();
  runtime().after(self, kLeaveDelayMs, [self] {
    auto lc = std::static_pointer_cast<LevelController>(self.lock());
    if (!lc) return;
    lc->runtime().tween(lc, kFadeSeconds, {{rt::TweenProp::Alpha, 0}}, [self] {
      // Held here so that the removal below cannot free this level while it still runs.
      auto l = std::static_pointer_cast<LevelController>(self.lock());
      if (!l) return;
      if (l->_reclaimer) l->removeChild(l->_reclaimer.get());
      if (game::main* m = l->shell()) m->removeChild(l.get());
    });
  });

  // Progress is written now rather than after the fade, so it is stored before
  // checkWhichLevelisDisponible runs below.
  if (_playerAFINISH)
    if (game::main* m = shell()) m->writeProgress(row.unlockValue);
  // The level select fades in over the level once its ending has been shown a while.
  if (game::main* m = shell()) m->keepSelectReady();

  runtime().after(self, kLeaveDelayMs, [self] {
    auto lc = std::static_pointer_cast<LevelController>(self.lock());
    if (!lc) return;
    // Main is looked up again because 1500 ms have passed and the level may have been taken off
    // the stage since.
    game::main* m = lc->shell();
    if (!m || !m->_selectLevel) return;
    m->_selectLevel->y = 0;
    // Made transparent before it is faded in, so that it does not appear at full strength over the
    // level.
    m->_selectLevel->alpha = 0;
    lc->runtime().tween(m->_selectLevel, kFadeSeconds, {{rt::TweenProp::Alpha, 1}});
    m->checkWhichLevelisDisponible();
  });
}

// ---- Board changes during play

void LevelController::takePowerUp() {
  removeChild(getChildByName("_thunder"));
  // Bombs read this when they go off, not when they are laid, so a bomb whose fuse is already
  // burning also gives the double blast.
  _thunderAFostLuat = true;
}

void LevelController::takeKey() {
  removeChild(getChildByName("_key"));
  if (_doors) _doors->gotoAndStop(2);
}

void LevelController::addBomb(std::shared_ptr<bomb> b) {
  addChild(std::move(b));
  // Brings the pad back above the new bomb, so its buttons are not covered.
  if (_touchController) moveToTop(_touchController.get());
}

// Unlike a bomb, a blast stays above the pad; the bomb has switched off its mouse handling, so
// taps still reach the buttons.
void LevelController::addBlast(std::shared_ptr<rt::Clip> c) {
  addChild(std::move(c));
}

// Null when the pad has no button of that name, so callers must test the result.
rt::DisplayObject* LevelController::padButton(const char* name) const {
  return _touchController ? _touchController->getChildByName(name) : nullptr;
}

// Turns the brick at (r, c) into free ground, in the grid and on the stage. The indices are not
// checked here: bomb::clearIfBrick calls it only for a brick on the board.
void LevelController::clearBrick(int r, int c) {
  const std::string nm = brickName(r, c);
  // The old tile goes before the new one takes its name, so a lookup cannot find the wrong one.
  removeChild(getChildByName(nm));
  // Takes effect at once: the second ring of a double blast tests this value to see whether the
  // way is open.
  level[r][c] = kFree;
  auto tile = std::make_shared<rt::Clip>(runtime(), "brick");
  tile->name = nm;
  tile->x = kCellPx * c;
  tile->y = kCellPx * r;
  tile->cacheAsBitmap = true;
  addChild(tile);
  tile->gotoAndStop(1);
  // Placed at the bottom so that a key or power-up hidden in this cell lies above the new ground
  // and comes into view.
  moveToBottom(tile.get());
}

}  // namespace game
