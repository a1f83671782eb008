#pragma once

// How the runtime draws a frame. The tree is walked once, to plan; the calls it made are then
// routed to the renderer once, or once for each part of a frame drawn in parts.
//
// First it plans: every drawing call of the tree is recorded with a digest of its parameters,
// and each run of calls made by objects with cacheAsBitmap (and their subtrees), one after
// another in drawing order and of one fading group, becomes a layer with a digest of its calls
// and the area they cover; a call that lies apart from the run's area so far starts a layer of its
// own, so that a layer is never mostly empty. Calls wholly off the stage are dropped, so
// something drawn out of sight neither splits a layer nor costs a draw.
//
// Then it prepares, from the top down: whatever lies beneath opaque pictures is left out (a
// board's ground under its tiles, a screen left standing under the one shown over it), and
// the renderer need not make or keep its pictures. A fading group (the subtree of an object
// whose alpha is below 1: a screen fading in or out) is drawn as a picture of the whole
// would be: within it, what its own opaque pictures hide stays hidden, and a group that
// covers the whole stage with opaque pictures cross-fades with what lies beneath it rather
// than letting the backdrop show through both.
//
// Then it routes the calls the plan recorded, so the tree is walked once a frame however many
// parts are drawn: each layer is offered to the renderer, which either takes the calls or
// shows the picture it has of that digest; the other calls pass straight through. A renderer
// whose output still holds the frame it showed last is sent only what changed: the calls of
// this frame are compared with the last one's, and the areas where they differ are drawn
// again, each clipped to its area, one pass apiece.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backend.h"

namespace rt {

class DisplayObject;
class BannerService;

class DrawPlanner final : public Renderer, public FrameArt {
 public:
  // The cells the planner files what hides what in: a tile's size, over the stage.
  static constexpr double kCell = 50;
  static constexpr int kCellsX = 16, kCellsY = 10;

  // One frame of the tree below `stage`, and the banner over it, planned. Then, unless
  // unchanged(target) says there is nothing to draw, prepare() and the passes.
  void plan(const DisplayObject& stage, const BannerService& banner);
  // Whether the frame just planned is the one `target` last showed, call for call.
  bool unchanged(const Renderer& target) const;
  // Marks what is hidden and how faded groups show, and finds what changed since the last
  // frame drawn through `target`. True when only the areas of damage() need drawing.
  bool prepare(Renderer& target);
  const std::vector<Rect>& damage() const { return damage_; }
  // One pass of the frame into `target`; `clip`: only calls that touch it are passed on (null:
  // all).
  void pass(Renderer& target, const Rect* clip);
  // After the passes of a frame drawn in parts: the art outside them, told to `target` as kept.
  void keep(Renderer& target);
  // After the last pass: this frame is what `target` now shows.
  void shown(const Renderer& target);
  // Whether a call of the frame planned last draws `image`.
  bool draws(std::string_view image) const override;

  void drawImage(const std::string& image, const Rect& dest, double alpha) override;
  void drawText(const TextDraw& d) override;
  void fillRect(const Rect& dest, Color color, double alpha) override;
  void drawMesh(const std::string& image, double pixelW, double pixelH,
                const std::vector<MeshVertex>& vertices, const std::vector<int>& indices,
                double alpha) override;

 private:
  // What the tree walk knows of the object drawing now.
  struct Walk {
    double alpha = 1;
    bool cached = false;    // it or an ancestor has cacheAsBitmap
    double layerAlpha = 1;  // the alpha above its outermost cached ancestor
    double inLayer = 1;     // its alpha below that
    int group = 0;          // its fading group (0: none)
    double groupAlpha = 1;  // the group's alpha, which its opaque pictures are drawn at
    double inGroup = 1;     // its alpha below that
  };
  struct Run {
    std::uint64_t version;
    Rect area;
    std::size_t first;  // index of its first call among the frame's calls
    double alpha;       // its picture is shown at this
    double shownAlpha = 1;
    bool hidden = false;
    bool whole = false;     // shown from the picture the renderer keeps
    bool straight = false;  // drawn call by call, whatever the renderer keeps
  };
  enum class Kind : std::uint8_t { Image, Text, Fill, Mesh };
  struct Call {
    Kind kind = Kind::Image;
    std::uint64_t digest;
    Rect area;
    int run = -1;    // the layer it belongs to, if any
    int image = -1;  // its art, in artNames_ (a picture may hide what lies beneath)
    int mesh = -1;   // a mesh's art, in artNames_, and the size it is rasterised at
    double meshW = 0, meshH = 0;
    int group = 0;
    double alpha = 1;       // as drawn by its object
    double inGroup = 1;     // that over its group's
    double inLayer = 1;     // that over its layer's
    double unit = 1;        // its group's alpha
    double shownAlpha = 1;  // as shown: a cross-fade may show what lies beneath less faded
    bool hidden = false;    // beneath something opaque
    // Parts of it shown at alphas of their own (firstPiece, count): where a fading group
    // covers only some of it.
    int firstPiece = -1, pieces = 0;
    // What it draws, beside its area and art: its text (in texts_), colour or mesh (in meshes_).
    int text = -1;
    int shape = -1;
    Color color{};
  };
  struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;
  };
  struct Piece {
    Rect within;
    double alpha;
  };
  struct Cover {
    Rect area;
    int group;
    bool global;  // opaque at full alpha: hides whatever lies beneath, of any group
  };

  void walk(const DisplayObject& o, const Transform& parentT, const Walk& above);
  // Whether a call of the walk is planned (off the stage it is not), opening or growing the
  // layer it belongs to.
  bool take(const Rect& area);
  // Whether the recorded call at `index` is sent to the target in this pass, opening and
  // closing the layers it belongs to.
  bool routes(std::size_t index);
  void endCall(const Rect& area, double alpha);
  double routedAlpha(double alpha) const;
  // Whether what the stage shows of `area` lies within the covers that may hide a call of
  // `group`, taken together.
  bool covered(const Rect& area, int group);
  // What is left of `area` on the stage once the covers of `group` alone are taken away, in
  // pieces_ (touching pieces joined).
  void uncoveredBy(const Rect& area, int group);
  // Splits a call beneath a fading group that covers some of it: the part it covers is shown
  // at `coveredAlpha`, the rest as it is.
  void split(Call& call, int group, double coveredAlpha);
  // Marks a big call that opaque pictures over it hide in part to be drawn in the parts they
  // leave shown.
  void showOnlyUncovered(Call& call);
  template <class Draw>
  void route(Draw&& draw);
  void addCover(const Rect& area, int group, double shownAlpha);
  void addDamage(Rect r);
  // The areas where this frame differs from the last one shown, in damage_; false when they
  // are too many to draw one by one.
  bool findDamage();
  static bool touching(const Rect& a, const Rect& b);

  void word(std::uint64_t v);
  void mix(const std::string& s);
  void mix(double v);
  void mix(int v) { word(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
  void mix(bool v) { word(v ? 1 : 0); }
  void mix(Color c);
  void mix(const Rect& r) { mix(r.x), mix(r.y), mix(r.w), mix(r.h); }

  Renderer* target_ = nullptr;
  const Rect* clip_ = nullptr;
  std::vector<Run> runs_;
  std::vector<Call> calls_, lastCalls_;
  struct Ordered {
    std::uint64_t digest;
    std::size_t index;  // in lastCalls_
  };
  std::vector<Ordered> lastOrder_;  // lastCalls_ sorted by digest
  std::vector<char> lastSole_;      // by lastCalls_: no other of them has its digest
  std::vector<char> used_;          // which of lastCalls_ this frame matched
  // The texts and meshes of this frame's calls. Kept from frame to frame with their room, so
  // that recording them allocates nothing once the screens have been seen.
  std::vector<TextDraw> texts_;
  std::vector<Mesh> meshes_;
  std::size_t meshCount_ = 0;
  std::vector<Cover> covers_;
  // The covers by where they lie on the stage, in cells of a tile's size: most calls lie
  // within one cell, and beneath at most a few covers of all the board's.
  struct CellSpan {
    int x0, y0, x1, y1;  // inclusive
  };
  static CellSpan cellsOf(const Rect& shown);
  std::array<std::vector<int>, static_cast<std::size_t>(kCellsX* kCellsY)> cells_;
  std::vector<std::uint32_t> seen_;  // by cover: the last covered() that took it into account
  std::uint32_t stamp_ = 0;
  std::vector<Rect> damage_, pieces_, split_, rest_;
  std::vector<Piece> parts_;
  std::vector<std::string> artNames_;  // the first names_ are this frame's
  std::size_t names_ = 0;
  int groups_ = 0;
  Walk now_;
  const Renderer* lastTarget_ = nullptr;
  std::uint64_t digest_ = 0;
  std::size_t next_ = 0;
  std::size_t current_ = 0;  // the call being routed
  bool open_ = false;
  bool begun_ = false;  // the open layer was offered to the renderer
  LayerDraw layerDraw_ = LayerDraw::Straight;
};

}  // namespace rt
