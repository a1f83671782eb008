#include "draw_planner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display.h"
#include "runtime.h"

namespace rt {

namespace {

constexpr std::uint64_t kBasis = 0xcbf29ce484222325ULL;
constexpr std::size_t kMaxDamage = 12;
// A call covering at least this share of the stage is drawn only where covers leave it shown,
// in at most kMaxPieces parts.
constexpr double kBigShare = 0.125;
constexpr std::size_t kMaxPieces = 8;
const std::string kNoText;
const Rect kStage{0, 0, Runtime::kDesignWidth, Runtime::kDesignHeight};
static_assert(DrawPlanner::kCellsX * DrawPlanner::kCell == Runtime::kDesignWidth &&
              DrawPlanner::kCellsY * DrawPlanner::kCell == Runtime::kDesignHeight);

// As shown: an alpha within half a step of an 8-bit alpha's top is opaque, and what lies beneath
// it adds nothing to a pixel. Cross-fades whose alphas add up to about one then hide the
// backdrop steadily, rather than frame by frame as rounding falls.
double shownAt(double alpha) {
  return alpha >= 1 - 0.5 / 255 ? 1.0 : alpha;
}

std::uint64_t bitsOf(double v) {
  std::uint64_t bits;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// What the stage shows of `r`.
Rect onStage(const Rect& r) {
  const double l = std::max(r.x, 0.0), t = std::max(r.y, 0.0);
  return {l, t, std::min(r.right(), kStage.w) - l, std::min(r.bottom(), kStage.h) - t};
}

// What is left of `p` once `c` is taken away, as up to four rectangles.
void subtract(const Rect& p, const Rect& c, std::vector<Rect>& out) {
  constexpr double kSliver = 1e-9;
  auto keep = [&](double x, double y, double r, double b) {
    if (r - x > kSliver && b - y > kSliver) out.push_back({x, y, r - x, b - y});
  };
  if (c.x >= p.right() || c.right() <= p.x || c.y >= p.bottom() || c.bottom() <= p.y) {
    out.push_back(p);
    return;
  }
  const double top = std::max(p.y, c.y), bottom = std::min(p.bottom(), c.bottom());
  keep(p.x, p.y, p.right(), top);
  keep(p.x, bottom, p.right(), p.bottom());
  keep(p.x, top, std::min(p.right(), c.x), bottom);
  keep(std::max(p.x, c.right()), top, p.right(), bottom);
}

// Joins rectangles that share a whole edge, so a call is split into as few parts as may be.
void join(std::vector<Rect>& rs) {
  auto same = [](double a, double b) { return std::abs(a - b) < 1e-9; };
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rs.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < rs.size() && !joined; ++j) {
        Rect &a = rs[i], &b = rs[j];
        const bool column =
            same(a.x, b.x) && same(a.w, b.w) && (same(a.bottom(), b.y) || same(b.bottom(), a.y));
        const bool row = same(a.y, b.y) && same(a.h, b.h) && (same(a.right(), b.x) || same(b.right(), a.x));
        if (!column && !row) continue;
        a = a.united(b);
        rs.erase(rs.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
  }
}

}  // namespace

void DrawPlanner::plan(const DisplayObject& stage, const BannerService& banner) {
  runs_.clear();
  calls_.clear();
  texts_.clear();
  meshCount_ = 0;
  names_ = 0;
  groups_ = 0;
  open_ = false;
  walk(stage, Transform{}, Walk{});
  now_ = Walk{};
  banner.draw(*this);
  open_ = false;
}

void DrawPlanner::pass(Renderer& target, const Rect* clip) {
  target_ = &target;
  clip_ = clip;
  open_ = false;
  next_ = 0;
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    if (!routes(i)) continue;
    current_ = i;
    const Call& call = calls_[i];
    switch (call.kind) {
      case Kind::Image: {
        const std::string& image = artNames_[static_cast<std::size_t>(call.image)];
        route([&](double a) { target_->drawImage(image, call.area, a); });
        break;
      }
      case Kind::Text:
        route([&](double a) {
          TextDraw routed = texts_[static_cast<std::size_t>(call.text)];
          routed.alpha = a;
          target_->drawText(routed);
        });
        break;
      case Kind::Fill:
        route([&](double a) { target_->fillRect(call.area, call.color, a); });
        break;
      case Kind::Mesh: {
        const std::string& image = artNames_[static_cast<std::size_t>(call.mesh)];
        const Mesh& mesh = meshes_[static_cast<std::size_t>(call.shape)];
        route([&](double a) {
          target_->drawMesh(image, call.meshW, call.meshH, mesh.vertices, mesh.indices, a);
        });
        break;
      }
    }
  }
  if (open_ && begun_) target_->endLayer();
  open_ = false;
  current_ = calls_.size();
}

void DrawPlanner::walk(const DisplayObject& o, const Transform& parentT, const Walk& above) {
  if (!o.visible) return;
  Walk w = above;
  w.alpha = above.alpha * o.alpha;
  if (w.alpha <= 0) return;
  w.inGroup = above.inGroup * o.alpha;
  w.inLayer = above.inLayer * o.alpha;
  // The outermost object below full alpha makes its subtree a fading group.
  if (above.group == 0 && w.alpha < 1) {
    w.group = ++groups_;
    w.groupAlpha = w.alpha;
    w.inGroup = 1;
  }
  // A layer's picture is made at the alpha below its outermost cached object, and shown at
  // the alpha above it.
  if (!above.cached && o.cacheAsBitmap) {
    w.cached = true;
    w.layerAlpha = above.alpha;
    w.inLayer = o.alpha;
  }
  const Transform t = parentT.then(o.x, o.y, o.scaleX, o.scaleY);
  now_ = w;
  o.draw(*this, t, w.alpha);
  // The objects lie apart in memory and are seldom in the cache by the next frame (the pixels
  // drawn between push them out): those a few siblings ahead, and their own children, are
  // fetched while this one is walked.
  const auto& children = o.children();
  const std::size_t n = children.size();
  auto fetch = [](const void* p, std::size_t bytes) {
    for (std::size_t line = 0; line < bytes; line += 64)
      __builtin_prefetch(static_cast<const char*>(p) + line);
  };
  for (std::size_t i = 1; i < std::min<std::size_t>(n, 8); ++i)
    fetch(children[i].get(), sizeof(DisplayObject) + 64);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 8 < n) fetch(children[i + 8].get(), sizeof(DisplayObject) + 64);
    if (i + 4 < n && children[i + 4]->numChildren() > 0) fetch(children[i + 4]->children().data(), 64);
    if (i + 2 < n && children[i + 2]->numChildren() > 0)
      fetch(children[i + 2]->children().front().get(), sizeof(DisplayObject) + 64);
    walk(*children[i], t, w);
  }
}

bool DrawPlanner::draws(std::string_view image) const {
  return std::any_of(artNames_.begin(), artNames_.begin() + static_cast<std::ptrdiff_t>(names_),
                     [&](const std::string& name) { return name == image; });
}

bool DrawPlanner::unchanged(const Renderer& target) const {
  if (&target != lastTarget_ || !target.showsLastFrame() || calls_.size() != lastCalls_.size()) return false;
  for (std::size_t i = 0; i < calls_.size(); ++i)
    if (calls_[i].digest != lastCalls_[i].digest || calls_[i].run != lastCalls_[i].run) return false;
  return true;
}

DrawPlanner::CellSpan DrawPlanner::cellsOf(const Rect& shown) {
  auto cell = [](double v, int count) { return std::clamp(static_cast<int>(v / kCell), 0, count - 1); };
  // Half-open: an area whose edge lies on a cell's edge does not reach into the next cell.
  return {cell(shown.x, kCellsX), cell(shown.y, kCellsY), cell(std::nextafter(shown.right(), 0.0), kCellsX),
          cell(std::nextafter(shown.bottom(), 0.0), kCellsY)};
}

bool DrawPlanner::covered(const Rect& area, int callGroup) {
  const Rect shown = onStage(area);
  if (shown.w <= 0 || shown.h <= 0) return true;
  auto hides = [callGroup](const Cover& c) { return c.global || (callGroup != 0 && c.group == callGroup); };
  // Only covers in the cells the area lies in can hide it; one that holds it all is in its
  // first cell.
  const CellSpan span = cellsOf(shown);
  for (int i : cells_[static_cast<std::size_t>(span.y0 * kCellsX + span.x0)])
    if (const Cover& c = covers_[static_cast<std::size_t>(i)]; hides(c) && c.area.contains(shown))
      return true;
  // Several covers together: take each away from what is left.
  ++stamp_;
  pieces_.assign(1, shown);
  for (int y = span.y0; y <= span.y1; ++y)
    for (int x = span.x0; x <= span.x1; ++x)
      for (int i : cells_[static_cast<std::size_t>(y * kCellsX + x)]) {
        const Cover& c = covers_[static_cast<std::size_t>(i)];
        if (seen_[static_cast<std::size_t>(i)] == stamp_ || !hides(c)) continue;
        seen_[static_cast<std::size_t>(i)] = stamp_;
        split_.clear();
        for (const Rect& p : pieces_) subtract(p, c.area, split_);
        pieces_.swap(split_);
        if (pieces_.empty()) return true;
      }
  return false;
}

void DrawPlanner::uncoveredBy(const Rect& area, int coverGroup) {
  pieces_.assign(1, onStage(area));
  for (const Cover& c : covers_) {
    if (c.group != coverGroup) continue;
    split_.clear();
    for (const Rect& p : pieces_) subtract(p, c.area, split_);
    pieces_.swap(split_);
    if (pieces_.empty()) return;
  }
  join(pieces_);
}

void DrawPlanner::split(Call& call, int coverGroup, double coveredAlpha) {
  uncoveredBy(call.area, coverGroup);
  if (pieces_.empty()) {
    call.shownAlpha = coveredAlpha;
    return;
  }
  const Rect shown = onStage(call.area);
  if (pieces_.size() == 1 && std::abs(pieces_[0].w * pieces_[0].h - shown.w * shown.h) < 1e-6) return;
  // The covered part is what is left of the call once the uncovered pieces are taken away.
  rest_.assign(1, shown);
  for (const Rect& u : pieces_) {
    split_.clear();
    for (const Rect& p : rest_) subtract(p, u, split_);
    rest_.swap(split_);
  }
  join(rest_);
  call.firstPiece = static_cast<int>(parts_.size());
  for (const Rect& r : rest_) parts_.push_back({r, coveredAlpha});
  for (const Rect& r : pieces_) parts_.push_back({r, call.shownAlpha});
  call.pieces = static_cast<int>(parts_.size()) - call.firstPiece;
}

void DrawPlanner::showOnlyUncovered(Call& call) {
  // A backdrop beneath a board that hides most of it (the main screen's, under a level whose
  // side panel lets it show through) is drawn only where it shows: in a whole frame at
  // 2560 x 1440 that is 3 of its 3.7 million pixels saved. Only opaque covers at full alpha
  // count, since whatever lies beneath the call stays hidden by them too.
  const Rect shown = onStage(call.area);
  const double whole = shown.w * shown.h;
  if (whole < kBigShare * kStage.w * kStage.h) return;
  pieces_.assign(1, shown);
  for (const Cover& c : covers_) {
    if (!c.global || !c.area.overlaps(shown)) continue;
    split_.clear();
    for (const Rect& p : pieces_) subtract(p, c.area, split_);
    pieces_.swap(split_);
    if (pieces_.size() > 4 * kMaxPieces) return;  // too torn to be worth it
  }
  join(pieces_);
  double left = 0;
  for (const Rect& p : pieces_) left += p.w * p.h;
  if (pieces_.empty() || pieces_.size() > kMaxPieces || left > 0.75 * whole) return;
  call.firstPiece = static_cast<int>(parts_.size());
  for (const Rect& p : pieces_) parts_.push_back({p, call.shownAlpha});
  call.pieces = static_cast<int>(pieces_.size());
}

void DrawPlanner::addCover(const Rect& area, int coverGroup, double shownAlpha) {
  const Rect shown = onStage(area);
  if (shown.w <= 0 || shown.h <= 0) return;
  const int index = static_cast<int>(covers_.size());
  covers_.push_back({shown, coverGroup, shownAlpha >= 1});
  seen_.push_back(0);
  const CellSpan span = cellsOf(shown);
  for (int y = span.y0; y <= span.y1; ++y)
    for (int x = span.x0; x <= span.x1; ++x)
      cells_[static_cast<std::size_t>(y * kCellsX + x)].push_back(index);
}

bool DrawPlanner::prepare(Renderer& target) {
  covers_.clear();
  seen_.clear();
  stamp_ = 0;
  for (std::vector<int>& cell : cells_) cell.clear();
  const bool straight = !target.makesLayers();
  // From the top down. Below a fading group that covers the whole stage, what it fades over is
  // shown as much less faded as makes the two add up (a cross-fade: neither dips to the
  // backdrop), so `scale` grows on the way down.
  // A group that covers only some of the stage does that where it covers.
  double scale = 1;
  int current = 0, partlyOver = 0;
  double currentAlpha = 1, partialScale = 1;
  int seenRun = -1;
  parts_.clear();
  auto leave = [&] {
    if (current == 0) return;
    const double shown = shownAt(currentAlpha * scale);
    if (shown >= 1) return;
    const double under = 1 - shown > 1e-9 ? scale / (1 - shown) : 1e9;
    if (covered(kStage, current)) {
      scale = under;
      partlyOver = 0;
    } else if (std::any_of(covers_.begin(), covers_.end(),
                           [&](const Cover& c) { return c.group == current; })) {
      partlyOver = current;
      partialScale = under;
    }
  };
  for (std::size_t i = calls_.size(); i-- > 0;) {
    Call& call = calls_[i];
    if (call.group != current) {
      leave();
      current = call.group;
      currentAlpha = call.unit;
    }
    call.firstPiece = -1;
    call.pieces = 0;
    call.shownAlpha = shownAt(call.alpha * scale);
    if (call.run >= 0 && call.run != seenRun) {
      // Once per layer, at its top-most call. While its screen fades, or what lies over it
      // does, a layer is drawn call by call, so that it shows exactly what its calls would,
      // whatever of it its own pictures hide, and nothing is made for a picture that changes
      // every frame.
      seenRun = call.run;
      Run& run = runs_[static_cast<std::size_t>(call.run)];
      run.shownAlpha = shownAt(run.alpha * scale);
      run.straight = straight || partlyOver != 0 || scale != 1 || run.alpha < 1;
      run.whole = !run.straight && target.layerKept(call.run, run.version, run.area);
    }
    const Run* inRun = call.run >= 0 ? &runs_[static_cast<std::size_t>(call.run)] : nullptr;
    if (partlyOver != 0 && (!inRun || inRun->straight))
      split(call, partlyOver, shownAt(call.alpha * partialScale));
    if (call.run >= 0) {
      Run& run = runs_[static_cast<std::size_t>(call.run)];
      if (run.whole) {
        // A layer shown from its picture: as a whole, at its first call.
        if (run.first != i) continue;
        run.hidden = covered(run.area, call.group);
        if (!run.hidden && target.layerOpaque(call.run, run.version, run.area) && call.inGroup >= 1)
          addCover(run.area, call.group, run.shownAlpha);
        continue;
      }
      // Drawn straight, or into a picture about to be made: call by call, so that what it
      // hides is known as soon as it is drawn.
      run.hidden = false;
    }
    call.hidden = covered(call.area, call.group);
    if (!call.hidden && call.pieces == 0) showOnlyUncovered(call);
    // A mesh's picture may be begun now, beside those that the pictures beneath it need made.
    if (!call.hidden && call.mesh >= 0)
      target.comingMesh(artNames_[static_cast<std::size_t>(call.mesh)], call.meshW, call.meshH);
    // Whole and opaque at its group's alpha, a picture may hide what lies beneath it.
    if (call.hidden || call.image < 0 || call.inGroup < 1 || call.area.w <= 0 || call.area.h <= 0 ||
        !target.imageOpaque(artNames_[static_cast<std::size_t>(call.image)], call.area))
      continue;
    if (call.pieces == 0) {
      addCover(call.area, call.group, call.shownAlpha);
      continue;
    }
    for (int k = 0; k < call.pieces; ++k) {
      const Piece& piece = parts_[static_cast<std::size_t>(call.firstPiece + k)];
      addCover(piece.within, call.group, piece.alpha);
    }
  }
  for (Call& call : calls_)
    if (call.run >= 0 && runs_[static_cast<std::size_t>(call.run)].whole)
      call.hidden = runs_[static_cast<std::size_t>(call.run)].hidden;

  damage_.clear();
  bool partial = &target == lastTarget_ && target.keepsPicture();
  for (std::size_t i = 0; partial && i < runs_.size(); ++i)
    partial = runs_[i].hidden || target.layerKept(static_cast<int>(i), runs_[i].version, runs_[i].area);
  if (partial) partial = findDamage();
  double damaged = 0;
  for (const Rect& d : damage_) damaged += d.w * d.h;
  // Past half the stage one whole pass is cheaper than several clipped ones.
  return partial && damaged <= 0.5 * kStage.w * kStage.h;
}

bool DrawPlanner::findDamage() {
  // A call is the same as one of the last frame's when its digest is (what it draws, where, how
  // faded), so calls that come, go or move between frames are told apart without any notion of
  // which object made them. What changed is drawn again where it is now and where it was.
  used_.assign(lastCalls_.size(), 0);
  std::size_t latest = 0;  // the last frame's place of the latest call matched, in drawing order
  std::size_t after = 0;   // the last frame's call after the one matched last
  constexpr std::size_t kNone = ~std::size_t{0};
  for (const Call& now : calls_) {
    // Most calls follow the same ones as in the last frame: the next of those, when no other
    // call of the last frame has its digest, is the one the search would find.
    std::size_t match = kNone;
    if (after < lastCalls_.size() && lastCalls_[after].digest == now.digest && lastSole_[after] != 0 &&
        used_[after] == 0) {
      match = after;
    } else {
      auto at = std::lower_bound(lastOrder_.begin(), lastOrder_.end(), now.digest,
                                 [](const Ordered& o, std::uint64_t d) { return o.digest < d; });
      while (at != lastOrder_.end() && at->digest == now.digest && used_[at->index] != 0) ++at;
      if (at != lastOrder_.end() && at->digest == now.digest) match = at->index;
    }
    if (match == kNone) {
      // New here: unseen beneath an opaque cover, else drawn.
      if (!now.hidden) addDamage(now.area);
    } else {
      after = match + 1;
      used_[match] = 1;
      const Call& then = lastCalls_[match];
      // Drawn in another order than before among what it overlaps: both places again.
      const bool moved = match < latest;
      if (match >= latest) latest = match;
      // Something that came out from under a cover is drawn again too, though it is unchanged;
      // what stayed covered needs nothing.
      if (moved || now.hidden != then.hidden || (!now.hidden && now.shownAlpha != then.shownAlpha)) {
        addDamage(then.area);
        addDamage(now.area);
      }
    }
    if (damage_.size() > kMaxDamage) return false;
  }
  for (std::size_t i = 0; i < lastCalls_.size(); ++i)
    if (used_[i] == 0 && !lastCalls_[i].hidden) addDamage(lastCalls_[i].area);
  return damage_.size() <= kMaxDamage;
}

void DrawPlanner::shown(const Renderer& target) {
  lastTarget_ = &target;
  calls_.swap(lastCalls_);
  // The frame now shown, by digest, for the next frame's comparison.
  lastOrder_.resize(lastCalls_.size());
  for (std::size_t i = 0; i < lastCalls_.size(); ++i) lastOrder_[i] = {lastCalls_[i].digest, i};
  std::sort(lastOrder_.begin(), lastOrder_.end(), [](const Ordered& a, const Ordered& b) {
    return a.digest != b.digest ? a.digest < b.digest : a.index < b.index;
  });
  lastSole_.assign(lastCalls_.size(), 1);
  for (std::size_t k = 1; k < lastOrder_.size(); ++k)
    if (lastOrder_[k].digest == lastOrder_[k - 1].digest)
      lastSole_[lastOrder_[k].index] = lastSole_[lastOrder_[k - 1].index] = 0;
}

double DrawPlanner::routedAlpha(double alpha) const {
  if (current_ >= calls_.size()) return alpha;
  const Call& call = calls_[current_];
  return call.run >= 0 && layerDraw_ == LayerDraw::Make ? call.inLayer : call.shownAlpha;
}

template <class Draw>
void DrawPlanner::route(Draw&& draw) {
  const Call* call = current_ < calls_.size() ? &calls_[current_] : nullptr;
  const bool whole =
      call == nullptr || call->pieces == 0 || (call->run >= 0 && layerDraw_ == LayerDraw::Make);
  if (whole || !target_->clipCall(nullptr)) {
    draw(routedAlpha(1));
    return;
  }
  // Each part within its own bounds; where a part's edge is the call's own, it goes on beyond
  // it, so that nothing the call draws past its area is cut off.
  const Rect shown = onStage(call->area);
  constexpr double kBeyond = 4;
  for (int k = 0; k < call->pieces; ++k) {
    const Piece& piece = parts_[static_cast<std::size_t>(call->firstPiece + k)];
    const Rect& r = piece.within;
    const double l = std::abs(r.x - shown.x) < 1e-9 ? r.x - kBeyond : r.x;
    const double t = std::abs(r.y - shown.y) < 1e-9 ? r.y - kBeyond : r.y;
    const double rt = std::abs(r.right() - shown.right()) < 1e-9 ? r.right() + kBeyond : r.right();
    const double b = std::abs(r.bottom() - shown.bottom()) < 1e-9 ? r.bottom() + kBeyond : r.bottom();
    const Rect within{l, t, rt - l, b - t};
    target_->clipCall(&within);
    draw(piece.alpha);
  }
  target_->clipCall(nullptr);
}

void DrawPlanner::keep(Renderer& target) {
  // From the frame's own calls, planned: no walk of the tree again.
  for (const Call& call : calls_)
    if (call.image >= 0) target.keepImage(artNames_[static_cast<std::size_t>(call.image)], call.area);
}

void DrawPlanner::drawImage(const std::string& image, const Rect& dest, double alpha) {
  if (!take(dest)) return;
  mix(1), mix(image), mix(dest);
  endCall(dest, alpha);
  // Its name, for what it may hide and for keep(), is copied into strings kept from frame to
  // frame, so no allocation follows.
  if (names_ == artNames_.size()) artNames_.emplace_back();
  artNames_[names_].assign(image);
  calls_.back().image = static_cast<int>(names_++);
}

void DrawPlanner::drawText(const TextDraw& d) {
  if (!take(d.box)) return;
  mix(2), mix(d.text ? *d.text : kNoText), mix(d.box), mix(d.scaleX), mix(d.scaleY);
  if (d.format) {
    const TextFormat& f = *d.format;
    mix(f.font), mix(f.size), mix(f.bold), mix(f.underline), mix(f.center), mix(f.color);
  }
  mix(d.border), mix(d.borderColor), mix(d.background), mix(d.backgroundColor), mix(d.wordWrap),
      mix(d.indent);
  endCall(d.box, d.alpha);
  // Its text and format are the field's own, which stay as they are until the frame is drawn.
  calls_.back().kind = Kind::Text;
  calls_.back().text = static_cast<int>(texts_.size());
  texts_.push_back(d);
}

void DrawPlanner::fillRect(const Rect& dest, Color color, double alpha) {
  if (!take(dest)) return;
  mix(3), mix(dest), mix(color);
  endCall(dest, alpha);
  calls_.back().kind = Kind::Fill;
  calls_.back().color = color;
}

void DrawPlanner::drawMesh(const std::string& image, double pixelW, double pixelH,
                           const std::vector<MeshVertex>& vertices, const std::vector<int>& indices,
                           double alpha) {
  if (vertices.empty()) return;
  Rect box{vertices[0].x, vertices[0].y, 0, 0};
  for (const auto& v : vertices) box = box.united({v.x, v.y, 0, 0});
  if (!take(box)) return;
  mix(4), mix(image), mix(pixelW), mix(pixelH);
  for (const auto& v : vertices) mix(v.x), mix(v.y), mix(v.u), mix(v.v);
  for (int i : indices) mix(i);
  endCall(box, alpha);
  // Its name, for the renderer to begin its picture early, kept as an image's is.
  if (names_ == artNames_.size()) artNames_.emplace_back();
  artNames_[names_].assign(image);
  Call& call = calls_.back();
  call.kind = Kind::Mesh;
  call.mesh = static_cast<int>(names_++);
  call.meshW = pixelW;
  call.meshH = pixelH;
  // Its vertices are the drawing object's for this call only: copied, into room kept.
  if (meshCount_ == meshes_.size()) meshes_.emplace_back();
  Mesh& mesh = meshes_[meshCount_];
  mesh.vertices.assign(vertices.begin(), vertices.end());
  mesh.indices.assign(indices.begin(), indices.end());
  call.shape = static_cast<int>(meshCount_++);
}

bool DrawPlanner::take(const Rect& area) {
  if (!area.overlaps(kStage)) return false;
  const std::size_t index = calls_.size();
  const bool cached = now_.cached;
  if (cached && (!open_ || !touching(runs_.back().area, area) || runs_.back().alpha != now_.layerAlpha))
    runs_.push_back({kBasis, area, index, now_.layerAlpha});
  else if (cached)
    runs_.back().area = runs_.back().area.united(area);
  open_ = cached;
  digest_ = kBasis;
  return true;
}

bool DrawPlanner::routes(std::size_t index) {
  const Call& call = calls_[index];
  const bool cached = call.run >= 0;
  const bool runStarts = next_ < runs_.size() && runs_[next_].first == index;
  if (open_ && (!cached || runStarts)) {
    if (begun_) target_->endLayer();
    open_ = false;
  }
  if (cached && !open_) {
    // The calls are the plan's own, so a layer's calls follow its first one.
    const Run& run = runs_[next_];
    begun_ = !run.hidden && !run.straight;
    layerDraw_ = run.hidden ? LayerDraw::Kept
                 : begun_
                     ? target_->beginLayer(static_cast<int>(next_), run.version, run.area, run.shownAlpha)
                     : LayerDraw::Straight;
    ++next_;
    open_ = true;
  }
  if (cached && layerDraw_ == LayerDraw::Kept) return false;
  if (cached && layerDraw_ == LayerDraw::Make) return true;  // a picture is made whole
  // Drawn straight to the output, a call of a layer is sent to a part only if it touches it, as
  // any other call.
  if (call.hidden) return false;
  return clip_ == nullptr || touching(call.area, *clip_);
}

void DrawPlanner::endCall(const Rect& area, double alpha) {
  // Worked out down the tree rather than divided back, so that they are the same to the bit
  // from frame to frame of a fade (an object's draw() may still draw at another alpha).
  const double other = alpha == now_.alpha ? 1 : alpha / now_.alpha;
  Call call;
  call.area = area;
  call.run = now_.cached ? static_cast<int>(runs_.size()) - 1 : -1;
  call.group = now_.group;
  call.alpha = alpha;
  call.inGroup = now_.inGroup * other;
  call.inLayer = now_.inLayer * other;
  call.unit = now_.groupAlpha;
  call.shownAlpha = alpha;
  // The call's digest has its alpha; a layer's picture, made of its calls at their alpha
  // within it, has that instead, so a fading screen keeps the pictures it has.
  const std::uint64_t base = digest_;
  word(bitsOf(call.inLayer));
  const std::uint64_t inLayer = digest_;
  digest_ = base;
  word(bitsOf(alpha));
  call.digest = digest_;
  calls_.push_back(call);
  if (now_.cached) {
    std::uint64_t& v = runs_.back().version;
    v = (v ^ inLayer) * 0x100000001b3ULL;
    v ^= v >> 29;
  }
}

void DrawPlanner::addDamage(Rect r) {
  // Only what the stage shows, and apart from every other damaged area (joined when touching).
  r = onStage(r);
  if (r.w <= 0 || r.h <= 0) return;
  for (std::size_t i = 0; i < damage_.size();) {
    if (touching(damage_[i], r)) {
      r = r.united(damage_[i]);
      damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
  damage_.push_back(r);
}

bool DrawPlanner::touching(const Rect& a, const Rect& b) {
  return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

void DrawPlanner::word(std::uint64_t v) {
  digest_ = (digest_ ^ v) * 0x100000001b3ULL;
  digest_ ^= digest_ >> 29;
}

void DrawPlanner::mix(const std::string& s) {
  word(s.size());
  for (unsigned char c : s) word(c);
}

void DrawPlanner::mix(double v) {
  word(bitsOf(v));
}

void DrawPlanner::mix(Color c) {
  word((std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) | (std::uint64_t{c.b} << 8) | c.a);
}

}  // namespace rt
