#include "app/key_focus.h"

#include <cmath>
#include <limits>

namespace game {

namespace {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kEnter = 13, kSpace = 32;

struct Centre {
  double x, y;
};
Centre centreOf(const rt::DisplayObject& o) {
  const rt::Rect b = o.bounds();
  return {b.x + b.w / 2, b.y + b.h / 2};
}

}  // namespace

KeyFocus::KeyFocus(rt::Runtime& runtime, Buttons buttons) : rt_(runtime), buttons_(std::move(buttons)) {}

const std::vector<rt::DisplayObject*>& KeyFocus::live() const {
  listeners_.clear();
  buttons_(listeners_);
  scratch_.clear();
  for (const rt::TapListener* l : listeners_)
    if (rt::DisplayObject* button = l ? l->object() : nullptr; button && rt_.reachable(*button))
      scratch_.push_back(button);
  return scratch_;
}

rt::DisplayObject* KeyFocus::current(const std::vector<rt::DisplayObject*>& buttons) const {
  if (buttons.empty()) return nullptr;
  if (auto chosen = chosen_.lock())
    for (rt::DisplayObject* b : buttons)
      if (b == chosen.get()) return b;
  return buttons.front();
}

rt::DisplayObject* KeyFocus::focused() const {
  return current(live());
}

bool KeyFocus::key(int code) {
  const bool arrow = code >= kLeft && code <= kDown;
  if (!arrow && code != kEnter && code != kSpace) return false;
  const std::vector<rt::DisplayObject*> buttons = live();
  rt::DisplayObject* at = current(buttons);
  // A choice made on a screen since left is forgotten: the next screen starts at its first.
  if (chosen_.lock().get() != at) chosen_.reset();
  if (!at) return false;
  if (!arrow) {
    shown_ = true;
    // A tap makes both a press and a click: each button hears the one it is armed for.
    rt_.tapObject(*at);
    return true;
  }
  if (!shown_) {
    // The first arrow shows where the focus is; it moves from the next one on. Until the player
    // moves it, it follows the screen's first button (the level select's newest level once
    // the points answer).
    shown_ = true;
    return true;
  }
  // The nearest button that way, counting a step aside as twice a step ahead.
  const double ux = code == kLeft ? -1 : code == kRight ? 1 : 0;
  const double uy = code == kUp ? -1 : code == kDown ? 1 : 0;
  const Centre from = centreOf(*at);
  rt::DisplayObject* best = nullptr;
  double bestScore = std::numeric_limits<double>::infinity();
  for (rt::DisplayObject* b : buttons) {
    if (b == at) continue;
    const Centre to = centreOf(*b);
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double ahead = dx * ux + dy * uy;
    if (ahead < 1) continue;
    const double score = ahead + 2 * std::abs(dx * uy - dy * ux);
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) chosen_ = best->weak_from_this();
  return true;
}

std::optional<KeyFocus::Mark> KeyFocus::mark() const {
  if (!shown_) return std::nullopt;
  rt::DisplayObject* at = focused();
  if (!at) return std::nullopt;
  return Mark{at, at->bounds(), at->globalAlpha()};
}

FocusMark::FocusMark(rt::Runtime& runtime, std::weak_ptr<const void> owner, const KeyFocus& focus)
    : rt::DisplayObject(runtime), owner_(std::move(owner)), focus_(focus) {
  name = "focusMark";
  mouseEnabled = mouseChildren = false;
}

void FocusMark::draw(rt::Renderer& renderer, const rt::Transform& t, double alpha) const {
  if (owner_.expired()) return;
  const auto mark = focus_.mark();
  if (!mark || mark->alpha * alpha <= 0) return;
  // The brackets keep their size whatever the button's: they stand at its corners, outside it.
  const rt::Rect r = mark->around;
  const double c = kCorner, o = kOutset;
  const double left = r.x - o, top = r.y - o, right = r.x + r.w + o - c, bottom = r.y + r.h + o - c;
  const struct {
    const char* image;
    double x, y;
  } corners[] = {{"focus_tl", left, top},
                 {"focus_tr", right, top},
                 {"focus_bl", left, bottom},
                 {"focus_br", right, bottom}};
  for (const auto& k : corners)
    renderer.drawImage(k.image, t.apply(rt::Rect{k.x, k.y, c, c}), mark->alpha * alpha);
}

}  // namespace game
