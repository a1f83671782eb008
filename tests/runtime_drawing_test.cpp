// How the runtime draws: cached layers (cacheAsBitmap), what is left out (off the stage, beneath
// an opaque layer), partial redraws for a renderer that keeps its picture, and when a frame is
// drawn at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/runtime.h"

namespace {

const rt::AssetLibrary& fixtureAssets() {
  static const rt::AssetLibrary lib(GRAVOK_TEST_FIXTURES "/assets");
  return lib;
}

// Writes down every call it gets. Layers: it keeps a picture per slot (the version last drawn)
// and shows it when asked for the same version again, as a real renderer would.
class Recorder final : public rt::Renderer {
 public:
  struct Layer {
    std::uint64_t version = 0;
    bool kept = false;
  };
  std::vector<std::string> calls;  // "image NAME", "begin SLOT draw|show", "end", "clip ..."
  std::vector<Layer> layers;
  std::vector<int> opaqueSlots;    // slots whose pictures are opaque
  std::vector<std::string> asked;  // art asked whether it is opaque (named "opaque...": it is)
  bool opaqueArt = true;
  bool makes = true;  // false: keeps no layer pictures, draws them straight through
  bool keeps = false;
  bool inLayer = false;

  void drawImage(const std::string& image, const rt::Rect&, double alpha) override {
    calls.push_back("image " + image);
    alphas.push_back(alpha);
    // What the frame says it draws, of the art named in `probe`: 1 where it does.
    drawn.clear();
    for (const std::string& p : probe) drawn += art && art->draws(p) ? '1' : '0';
  }
  const rt::FrameArt* art = nullptr;
  void frameArt(const rt::FrameArt* a) override { art = a; }
  std::vector<std::string> probe;
  std::string drawn;
  std::vector<double> alphas;  // of each image drawn
  void drawText(const rt::TextDraw& d) override { calls.push_back("text " + *d.text); }
  void fillRect(const rt::Rect&, rt::Color, double) override { calls.push_back("fill"); }
  void drawMesh(const std::string& image, double, double, const std::vector<rt::MeshVertex>&,
                const std::vector<int>&, double) override {
    calls.push_back("mesh " + image);
  }
  LayerDraw beginLayer(int slot, std::uint64_t version, const rt::Rect&, double) override {
    EXPECT_FALSE(inLayer) << "layers nest";
    inLayer = true;
    if (static_cast<std::size_t>(slot) >= layers.size()) layers.resize(static_cast<std::size_t>(slot) + 1);
    Layer& l = layers[static_cast<std::size_t>(slot)];
    const bool show = makes && l.kept && l.version == version;
    l = {version, true};
    calls.push_back("begin " + std::to_string(slot) + (show ? " show" : " draw"));
    return show ? LayerDraw::Kept : makes ? LayerDraw::Make : LayerDraw::Straight;
  }
  void endLayer() override {
    EXPECT_TRUE(inLayer) << "end without begin";
    inLayer = false;
    calls.push_back("end");
  }
  bool layerOpaque(int slot, std::uint64_t version, const rt::Rect&) const override {
    return layerKept(slot, version, {}) &&
           std::find(opaqueSlots.begin(), opaqueSlots.end(), slot) != opaqueSlots.end();
  }
  bool makesLayers() const override { return makes; }
  bool layerKept(int slot, std::uint64_t version, const rt::Rect&) const override {
    if (!makes) return true;
    return static_cast<std::size_t>(slot) < layers.size() && layers[static_cast<std::size_t>(slot)].kept &&
           layers[static_cast<std::size_t>(slot)].version == version;
  }
  void comingMesh(const std::string& image, double w, double h) override {
    asked.push_back("mesh " + image + " " + std::to_string(static_cast<int>(w)) + "x" +
                    std::to_string(static_cast<int>(h)));
  }
  bool imageOpaque(const std::string& image, const rt::Rect&) override {
    asked.push_back(image);
    return opaqueArt && image.rfind("opaque", 0) == 0;
  }
  bool keepsPicture() const override { return keeps; }
  // "NAME x,y wxh": art and where it is to be drawn, as the lists below write it down.
  static std::string at(const std::string& image, const rt::Rect& d) {
    return image + " " + std::to_string(static_cast<int>(d.x)) + "," + std::to_string(static_cast<int>(d.y)) +
           " " + std::to_string(static_cast<int>(d.w)) + "x" + std::to_string(static_cast<int>(d.h));
  }
  std::vector<std::string> prepared;  // art asked to be made ahead
  std::set<std::string> lacking;      // art it holds no picture of, until asked to make it
  void prepareImage(const std::string& image, const rt::Rect& d) override {
    lacking.erase(image);
    prepared.push_back(at(image, d));
  }
  std::vector<std::string> coming;  // art it may begin making beside the frames
  void comingImage(const std::string& image, const rt::Rect& d) override { coming.push_back(at(image, d)); }
  std::vector<std::string> likely;  // art code may bring on, begun when asked
  bool likelyImage(const std::string& image, const rt::Rect& d) override {
    likely.push_back(at(image, d));
    return true;
  }
  std::vector<std::string> aside;  // art asked to be made aside, and what it takes on
  std::set<std::string> takesAside;
  bool makeAside(const std::string& image, const rt::Rect&) override {
    aside.push_back(image);
    return takesAside.count(image) > 0;
  }
  std::vector<std::string> kept;  // art told as still shown after a frame drawn in parts
  bool keepImage(const std::string& image, const rt::Rect&) override {
    kept.push_back(image);
    return lacking.count(image) == 0;
  }
  rt::Rect clipTo(const rt::Rect* area) override {
    if (area)
      calls.push_back("clip " + std::to_string(static_cast<int>(area->x)) + "," +
                      std::to_string(static_cast<int>(area->y)) + " " +
                      std::to_string(static_cast<int>(area->w)) + "x" +
                      std::to_string(static_cast<int>(area->h)));
    else
      calls.push_back("unclip");
    if (!area) return {};
    return {area->x - reach, area->y - reach, area->w + 2 * reach, area->h + 2 * reach};
  }
  double reach = 0;  // how far beyond a part drawing may land in it
  bool clipsCalls = true;
  bool clipCall(const rt::Rect* within) override {
    if (!clipsCalls) return false;
    if (within)
      calls.push_back("within " + std::to_string(static_cast<int>(std::max(0.0, within->x))) + ".." +
                      std::to_string(static_cast<int>(std::min(800.0, within->right()))));
    return true;
  }

  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(calls);
    alphas.clear();
    return out;
  }
};

using Calls = std::vector<std::string>;

struct Drawing : ::testing::Test {
  rt::NullAudio audio;
  rt::NullFiles files;
  rt::Runtime rt{fixtureAssets(), rt::Options{}, audio, files};
  std::shared_ptr<rt::DisplayObject> root = std::make_shared<rt::DisplayObject>(rt);
  Recorder out;
  void SetUp() override { rt.setRoot(root); }

  std::shared_ptr<rt::Bitmap> add(const std::string& image, double x, double y, bool cached,
                                  double size = 50) {
    auto b = std::make_shared<rt::Bitmap>(rt, image, size, size);
    b->x = x;
    b->y = y;
    b->cacheAsBitmap = cached;
    root->addChild(b);
    return b;
  }
  Calls frame() {
    rt.render(out);
    return out.take();
  }
};

TEST_F(Drawing, CachedNeighboursShareALayerThatIsDrawnOnceAndThenShown) {
  add("a", 0, 0, true);
  add("b", 50, 0, true);
  add("c", 100, 0, false);
  EXPECT_EQ(frame(), (Calls{"begin 0 draw", "image a", "image b", "end", "image c"}));
  EXPECT_EQ(frame(), (Calls{"begin 0 show", "end", "image c"}));
}

TEST_F(Drawing, LayersSplitWhereSomethingElseOrAGapComesBetween) {
  struct Case {
    const char* what;
    std::vector<std::tuple<const char*, double, bool>> pictures;  // name, x, cached
    Calls expected;
  };
  const std::vector<Case> cases = {
      {"an uncached picture between",
       {{"a", 0, true}, {"m", 50, false}, {"b", 100, true}},
       {"begin 0 draw", "image a", "end", "image m", "begin 1 draw", "image b", "end"}},
      {"touching pictures stay together",
       {{"a", 0, true}, {"b", 50, true}},
       {"begin 0 draw", "image a", "image b", "end"}},
      {"a picture far from the layer so far",
       {{"a", 0, true}, {"b", 400, true}},
       {"begin 0 draw", "image a", "end", "begin 1 draw", "image b", "end"}},
      {"off the stage neither draws nor splits",
       {{"a", 0, true}, {"gone", -300, false}, {"b", 50, true}},
       {"begin 0 draw", "image a", "image b", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (root->numChildren() > 0) root->removeChild(root->children().front().get());
    for (const auto& [name, x, cached] : c.pictures) add(name, x, 0, cached);
    out.layers.clear();
    EXPECT_EQ(frame(), c.expected);
  }
}

TEST_F(Drawing, ALayerIsDrawnAgainExactlyWhenWhatItShowsChanges) {
  auto a = add("a", 0, 0, true);
  add("b", 50, 0, true);
  frame();
  struct Step {
    const char* what;
    std::function<void()> change;
    bool redrawn;
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}, false},
      {"moved by a pixel", [&] { a->x = 1; }, true},
      {"moved back", [&] { a->x = 0; }, true},
      {"faded a little", [&] { a->alpha = 0.5; }, true},
      {"the same again", [] {}, false},
      {"another picture", [&] { a->image = "c"; }, true},
      {"hidden", [&] { a->visible = false; }, true},
  };
  for (const Step& s : steps) {
    s.change();
    const Calls calls = frame();
    EXPECT_EQ(calls.front(), s.redrawn ? "begin 0 draw" : "begin 0 show") << s.what;
  }
}

TEST_F(Drawing, ALayerBeneathALaterOpaqueOneIsLeftOut) {
  add("ground", 0, 0, true, 100);
  add("hud", 200, 0, false);      // between the two, elsewhere
  add("tiles", 0, 0, true, 100);  // covers the ground exactly
  add("sprite", 10, 10, false);
  EXPECT_EQ(frame(), (Calls{"begin 0 draw", "image ground", "end", "image hud", "begin 1 draw", "image tiles",
                            "end", "image sprite"}));
  out.opaqueSlots = {1};
  EXPECT_EQ(frame(), (Calls{"image hud", "begin 1 show", "end", "image sprite"}));
  // Not all of it covered: drawn again.
  root->children().front()->x = -20;
  root->children().front()->scaleX = 1.5;
  EXPECT_EQ(frame().front(), "begin 0 draw");
}

TEST_F(Drawing, ABoxIsDrawnOnlyWithAFillColour) {
  auto hitArea = std::make_shared<rt::Box>(rt, 50, 50);
  auto veil = std::make_shared<rt::Box>(rt, 800, 500);
  veil->fill = rt::Color{13, 10, 26, 255};
  root->addChild(hitArea);
  root->addChild(veil);
  EXPECT_EQ(frame(), Calls{"fill"});
}

TEST_F(Drawing, WhatLiesBeneathAnOpaquePictureIsLeftOutUntilItComesOut) {
  out.keeps = true;
  add("under", 0, 0, false, 400);  // a screen left standing
  auto cover = add("opaque_bg", 0, 0, false, 400);
  auto sprite = add("sprite", 10, 10, false);
  EXPECT_EQ(frame(), (Calls{"image opaque_bg", "image sprite"}));
  // Only the top-most candidates are asked (and so made): nothing hidden is.
  EXPECT_EQ(out.asked, (std::vector<std::string>{"sprite", "opaque_bg"}));

  // Once it hides nothing (here: no longer known to be opaque), what it hid is drawn again at
  // the next frame, though nothing about either changed.
  out.opaqueArt = false;
  sprite->x = 11;
  EXPECT_EQ(frame(), (Calls{"clip 0,0 400x400", "image under", "image opaque_bg", "image sprite", "unclip"}));
  out.opaqueArt = true;
  frame();
  cover->alpha = 0.5;  // faded, it hides nothing
  const Calls faded = frame();
  EXPECT_NE(std::find(faded.begin(), faded.end(), "image under"), faded.end());
  cover->alpha = 1;
  cover->x = 10;  // no longer over all of them
  const Calls moved = frame();
  EXPECT_NE(std::find(moved.begin(), moved.end(), "image under"), moved.end());
  // A picture that is not opaque hides nothing.
  cover->x = 0;
  frame();
  root->addChild(std::make_shared<rt::Bitmap>(rt, "glass", 400, 400));
  add("sprite2", 20, 20, false);
  const Calls glass = frame();
  EXPECT_EQ(std::count(glass.begin(), glass.end(), "image opaque_bg"), 1);
}

TEST_F(Drawing, WhileAFrameIsDrawnItTellsWhatArtItDrawsShownOrHidden) {
  // So that a renderer may let go of other pictures before it makes a new screen's.
  add("under", 0, 0, false, 400);
  add("opaque_bg", 0, 0, false, 400);
  add("sprite", 10, 10, false);
  add("gone", 10, 10, false)->visible = false;
  out.probe = {"under", "opaque_bg", "sprite", "gone", "never"};
  EXPECT_EQ(frame(), (Calls{"image opaque_bg", "image sprite"}));
  EXPECT_EQ(out.drawn, "11100");
  EXPECT_EQ(out.art, nullptr);  // told no more once the frame is drawn
}

// Its art as one quad over `box`, as a turned picture is drawn.
class Quad final : public rt::DisplayObject {
 public:
  Quad(rt::Runtime& rt, std::string art, rt::Rect box) : DisplayObject(rt), art_(std::move(art)), box_(box) {}
  rt::Rect contentRect() const override { return box_; }
  void draw(rt::Renderer& r, const rt::Transform&, double alpha) const override {
    const auto x0 = static_cast<float>(box_.x), y0 = static_cast<float>(box_.y);
    const auto x1 = static_cast<float>(box_.right()), y1 = static_cast<float>(box_.bottom());
    r.drawMesh(art_, box_.w, box_.h, {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}},
               {0, 1, 3, 0, 3, 2}, alpha);
  }

 private:
  std::string art_;
  rt::Rect box_;
};

TEST_F(Drawing, AMeshThatShowsIsNamedBeforeWhatLiesBeneathItIsAskedAbout) {
  // So that a renderer may begin its picture while it makes those beneath (which it may need
  // to make to answer); one hidden beneath an opaque picture is not named.
  out.keeps = true;
  root->addChild(std::make_shared<Quad>(rt, "hidden_panel", rt::Rect{0, 0, 100, 100}));
  add("opaque_bg", 0, 0, false, 400);
  root->addChild(std::make_shared<Quad>(rt, "panel", rt::Rect{50, 50, 200, 100}));
  EXPECT_EQ(frame(), (Calls{"image opaque_bg", "mesh panel"}));
  EXPECT_EQ(out.asked, (std::vector<std::string>{"mesh panel 200x100", "opaque_bg"}));
}

TEST_F(Drawing, ABigPictureMostlyBeneathOpaqueOnesIsDrawnOnlyWhereItShows) {
  // A screen's backdrop under a board that hides all of it but a side strip: only the strip is
  // drawn (to the stage's edge, and past it as far as drawing may reach).
  auto backdrop = std::make_shared<rt::Bitmap>(rt, "backdrop", 800, 500);
  root->addChild(backdrop);
  auto board = std::make_shared<rt::Bitmap>(rt, "opaque board", 700, 500);
  root->addChild(board);
  EXPECT_EQ(frame(), (Calls{"within 700..800", "image backdrop", "image opaque board"}));
  // Faded, the board hides nothing: the backdrop is drawn all over, beneath the board as a
  // cross-fade shows it. A small picture so covered is drawn whole (its parts would cost more
  // than they save).
  board->alpha = 0.5;
  EXPECT_EQ(frame(), (Calls{"within 0..700", "image backdrop", "within 700..800", "image backdrop",
                            "image opaque board"}));
  board->alpha = 1;
  backdrop->width = 760;
  backdrop->height = 60;
  EXPECT_EQ(frame(), (Calls{"image backdrop", "image opaque board"}));
}

TEST_F(Drawing, ARendererThatKeepsItsPictureGetsOnlyWhatChanged) {
  out.keeps = true;
  auto walker = add("walker", 100, 100, false);
  add("board", 0, 0, true, 400);
  add("hud", 600, 0, false);
  frame();  // the first frame is drawn whole
  EXPECT_EQ(frame(), Calls{}) << "nothing changed: nothing to draw";

  // Old and new places touch, so they are one part; the HUD far away is not sent at all.
  walker->x = 130;
  EXPECT_EQ(frame(), (Calls{"clip 100,100 80x50", "image walker", "begin 0 show", "end", "unclip"}));
  // Apart, they are two parts; where it was, only what lies there now.
  walker->x = 500;
  EXPECT_EQ(frame(), (Calls{"clip 500,100 50x50", "image walker", "begin 0 show", "end", "clip 130,100 50x50",
                            "begin 0 show", "end", "unclip"}));

  // A frame for another renderer, then this one again: it cannot know what that one showed.
  Recorder other;
  rt.render(other);
  const Calls whole{"image walker", "begin 0 show", "end", "image hud"};
  EXPECT_EQ(frame(), whole);
  // Nor when a layer it showed is gone.
  out.layers.clear();
  walker->x = 510;
  EXPECT_EQ(frame().front(), "image walker");
  // Nor when it says it lost its picture.
  out.keeps = false;
  EXPECT_EQ(frame(), whole);
}

TEST_F(Drawing, WithoutLayerPicturesOnlyTheCallsTouchingAChangeAreSent) {
  out.keeps = true;
  out.makes = false;
  for (int i = 0; i < 8; ++i) add("tile" + std::to_string(i), 50.0 * i, 0, true);
  auto walker = add("walker", 0, 100, false);
  frame();
  // From where no tile lies to where it overlaps two of the eight: only those two are sent.
  walker->x = 10;
  walker->y = 40;
  EXPECT_EQ(frame(), (Calls{"clip 10,40 50x50", "image tile0", "image tile1", "image walker",
                            "clip 0,100 50x50", "unclip"}));
}

TEST_F(Drawing, WhatComesGoesOrChangesPlaceInTheOrderIsDrawnInPartsToo) {
  // A shot fired, gone again, a bomb laid beneath the figure: frames with more or fewer calls
  // than the last, or the same ones in another order, are still drawn only where they differ.
  out.keeps = true;
  out.makes = false;
  for (int i = 0; i < 8; ++i) add("tile" + std::to_string(i), 50.0 * i, 0, true);
  auto walker = add("walker", 300, 100, false);
  frame();
  auto shot = add("shot", 110, 0, false, 10);
  EXPECT_EQ(frame(), (Calls{"clip 110,0 10x10", "image tile2", "image shot", "unclip"}));
  root->removeChild(shot.get());
  EXPECT_EQ(frame(), (Calls{"clip 110,0 10x10", "image tile2", "unclip"}));
  auto bomb = add("bomb", 300, 100, false);
  EXPECT_EQ(frame(), (Calls{"clip 300,100 50x50", "image walker", "image bomb", "unclip"}));
  root->moveToTop(walker.get());
  EXPECT_EQ(frame(), (Calls{"clip 300,100 50x50", "image bomb", "image walker", "unclip"}));
  EXPECT_EQ(frame(), Calls{});
}

TEST_F(Drawing, AfterAFrameDrawnInPartsAllArtStillShownIsToldAsKept) {
  // What the renderer holds of art outside the parts (a screen's background behind a HUD) is
  // still on the screen; only a whole frame, or none, tells nothing.
  out.keeps = true;
  out.makes = false;
  add("background", 0, 0, false, 800);
  add("tile", 600, 0, true);
  auto walker = add("walker", 0, 100, false);
  add("offstage", 900, 0, false);
  frame();
  EXPECT_EQ(out.kept, std::vector<std::string>{});
  walker->x = 10;
  frame();
  EXPECT_EQ(out.kept, (std::vector<std::string>{"background", "tile", "walker"}));
  out.kept.clear();
  EXPECT_EQ(frame(), Calls{});
  EXPECT_EQ(out.kept, std::vector<std::string>{});
}

TEST_F(Drawing, WhatMayLandInAPartIsSentThoughItLiesJustBeyondIt) {
  // A walker beside a row of tiles, a hair's breadth from the next one: where the renderer's
  // drawing may land a pixel off, that tile's edge is in the part too.
  out.keeps = true;
  out.makes = false;
  for (int i = 0; i < 3; ++i) add("tile" + std::to_string(i), 50.0 * i, 0, true);
  auto walker = add("walker", 0, 0, false);
  frame();
  walker->x = 49.5;
  const Calls tight = frame();
  EXPECT_EQ(std::count(tight.begin(), tight.end(), "image tile2"), 0);
  out.reach = 1;
  walker->x = 49;
  const Calls reaching = frame();
  EXPECT_EQ(std::count(reaching.begin(), reaching.end(), "image tile2"), 1) << "it may land in the part";
}

TEST_F(Drawing, AChangeOverMostOfTheStageIsOneWholeFrame) {
  out.keeps = true;
  auto bg = add("bg", 0, 0, false, 800);
  frame();
  bg->alpha = 0.9;
  EXPECT_EQ(frame(), Calls{"image bg"});
}

// ---- Fading groups: a subtree whose root is below full alpha shows as one picture would

struct Fading : Drawing {
  // A screen: an opaque background (over all of the stage unless told otherwise) and a sprite.
  std::shared_ptr<rt::DisplayObject> screen(const std::string& name, double alpha, double w = 800) {
    auto s = std::make_shared<rt::DisplayObject>(rt);
    auto bg = std::make_shared<rt::Bitmap>(rt, "opaque_" + name, w, 500);
    auto sprite = std::make_shared<rt::Bitmap>(rt, name + "_sprite", 50, 50);
    s->addChild(bg);
    s->addChild(sprite);
    s->alpha = alpha;
    root->addChild(s);
    return s;
  }
  // The alpha each image was drawn at, by name.
  std::map<std::string, double> drawn() {
    rt.render(out);
    std::map<std::string, double> a;
    for (std::size_t i = 0, k = 0; i < out.calls.size(); ++i)
      if (out.calls[i].rfind("image ", 0) == 0) a[out.calls[i].substr(6)] = out.alphas[k++];
    out.take();
    return a;
  }
};

TEST_F(Fading, AScreenFadingInOverAnotherCrossFadesWithItInsteadOfShowingTheBackdrop) {
  add("opaque_backdrop", 0, 0, false, 800);
  screen("title", 0.25);
  screen("select", 0.75);
  const auto a = drawn();
  EXPECT_EQ(a.count("opaque_backdrop"), 0u) << "hidden beneath the screen shown whole under the other";
  EXPECT_DOUBLE_EQ(a.at("opaque_title"), 1.0);  // 0.25 / (1 - 0.75): the two add up
  EXPECT_DOUBLE_EQ(a.at("title_sprite"), 1.0);
  EXPECT_DOUBLE_EQ(a.at("opaque_select"), 0.75);
  EXPECT_DOUBLE_EQ(a.at("select_sprite"), 0.75);
}

TEST_F(Fading, ACrossFadeWhoseAlphasAddUpToAboutOneHidesTheBackdropAtEveryStep) {
  // Two eased tweens whose sum rounds just below one: the backdrop beneath would add less than
  // half an alpha step, so it is not drawn (nor made again each time the rounding falls).
  add("opaque_backdrop", 0, 0, false, 800);
  screen("title", 0.3 - 1e-4);
  screen("select", 0.7);
  const auto a = drawn();
  EXPECT_EQ(a.count("opaque_backdrop"), 0u);
  EXPECT_DOUBLE_EQ(a.at("opaque_title"), 1.0);
}

TEST_F(Fading, AScreenCrossFadesWhereItCoversAndLetsTheBackdropShowElsewhere) {
  add("opaque_backdrop", 0, 0, false, 800);
  screen("title", 0.25);
  screen("level", 0.5, 700);  // beside it, the backdrop: the title fades over it as it is
  rt.render(out);
  std::vector<std::string> title;
  for (std::size_t i = 0, k = 0; i < out.calls.size(); ++i) {
    if (out.calls[i].rfind("image ", 0) != 0) continue;
    const double a = out.alphas[k++];
    if (out.calls[i] == "image opaque_title") title.push_back(out.calls[i - 1] + " at " + std::to_string(a));
  }
  EXPECT_EQ(title, (std::vector<std::string>{"within 0..700 at 0.500000", "within 700..800 at 0.250000"}));
  out.take();
  out.clipsCalls = false;  // a renderer that cannot: drawn once, as it is
  const auto a = drawn();
  EXPECT_DOUBLE_EQ(a.at("opaque_title"), 0.25);
}

TEST_F(Fading, WithinAFadingGroupWhatItsOwnOpaquePicturesHideStaysHidden) {
  // A board fading out: a cleared tile at the bottom, the ground over it in four pieces, and
  // the cells over those; and a sprite of another, unfaded part of the tree beside it.
  auto level = std::make_shared<rt::DisplayObject>(rt);
  level->alpha = 0.5;
  root->addChild(level);
  auto tile = [&](const std::string& name, double x, double y, double size) {
    auto b = std::make_shared<rt::Bitmap>(rt, name, size, size);
    b->x = x;
    b->y = y;
    level->addChild(b);
  };
  tile("opaque_cleared", 50, 50, 50);
  for (int i = 0; i < 4; ++i)
    tile("opaque_ground" + std::to_string(i), 25 + 50 * (i % 2), 25 + 50 * (i / 2), 50);
  tile("translucent", 60, 60, 20);
  tile("opaque_cell", 50, 50, 50);
  const auto a = drawn();
  EXPECT_EQ(a.count("opaque_cleared"), 0u) << "beneath the ground, all four pieces together";
  EXPECT_EQ(a.count("translucent"), 0u) << "beneath the cell";
  EXPECT_EQ(a.count("opaque_ground0"), 1u) << "partly beneath the cell only";
  EXPECT_DOUBLE_EQ(a.at("opaque_cell"), 0.5);
}

// ---- When a frame is drawn at all

// Whatever changes what something draws is seen, however it was made (a field written
// directly, a timeline, the tree), and nothing else costs a frame.
TEST_F(Drawing, EveryChangeToWhatIsDrawnIsDrawnAndNothingElse) {
  out.keeps = true;
  auto text = std::make_shared<rt::TextField>(rt, 100, 20);
  text->text = "02:00";
  root->addChild(text);
  auto sprite = add("sprite", 100, 100, false);
  auto tile = add("tile", 200, 0, true);
  auto hidden = add("hidden", 300, 300, false);
  hidden->visible = false;
  auto clip = std::make_shared<rt::Clip>(rt, "walkerish");
  root->addChild(clip);
  auto extra = std::make_shared<rt::Bitmap>(rt, "extra", 50, 50);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool drawn;
  };
  const Case cases[] = {
      {"a text written", [&] { text->text = "01:59"; }, true},
      {"x", [&] { sprite->x -= 5; }, true},
      {"y", [&] { sprite->y += 0.5; }, true},
      {"scale", [&] { sprite->scaleY = 2; }, true},
      {"alpha", [&] { sprite->alpha = 0.5; }, true},
      {"hidden", [&] { sprite->visible = false; }, true},
      {"shown", [&] { sprite->visible = true; }, true},
      {"its art", [&] { sprite->image = "other"; }, true},
      {"a cached tile's art", [&] { tile->image = "tile2"; }, true},
      {"a timeline's frame", [&] { clip->gotoAndStop(3); }, true},  // its child "late" comes in
      {"a child added", [&] { root->addChild(extra); }, true},
      {"its place among its siblings", [&] { root->moveToBottom(extra.get()); }, true},
      {"a child removed", [&] { root->removeChild(extra.get()); }, true},
      {"the same value again", [&] { sprite->x = sprite->x; }, false},
      {"something hidden moved", [&] { hidden->x += 10; }, false},
      {"a timeline's frame that shows the same",
       [&] {
         clip->gotoAndStop(1);
         clip->gotoAndStop(3);
       },
       false},
  };
  frame();
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(rt.render(out), c.drawn) << c.what;
    out.take();
  }
}

TEST_F(Drawing, APlayingClipsNextStepHasThePicturesItBringsOnMadeAhead) {
  // The clip's "late" dot (10 x 10 at its origin) stands on frames 3 and 4 of the "left" run.
  auto clip = std::make_shared<rt::Clip>(rt, "walkerish");
  clip->x = 100;
  clip->y = 40;
  clip->scaleX = clip->scaleY = 2;
  root->addChild(clip);
  auto aheadOf = [&](int frame, const std::function<void()>& change = {}) {
    clip->gotoAndPlay(frame);
    if (change) change();
    out.prepared.clear();
    rt.prepareAhead(out);
    return out.prepared;
  };
  EXPECT_EQ(aheadOf(1), Calls{}) << "the next step brings nothing on";
  EXPECT_EQ(aheadOf(2), Calls{"dot 100,40 20x20"}) << "where and at the size it will be drawn";
  EXPECT_EQ(aheadOf(3), Calls{}) << "already on the screen";
  EXPECT_EQ(aheadOf(2, [&] { clip->visible = false; }), Calls{}) << "a hidden clip";
  clip->visible = true;
  EXPECT_EQ(aheadOf(2, [&] { clip->stop(); }), Calls{}) << "a stopped clip";
  EXPECT_EQ(aheadOf(2, [&] { root->removeChild(clip.get()); }), Calls{}) << "a clip off the screen";
}

TEST_F(Drawing, AScreenKeptReadyHasItsPicturesMadeOneAtATimeWhereItStands) {
  // Stowed above the stage, faded out and hidden: what it would draw where it stands, shown.
  auto screen = std::make_shared<rt::DisplayObject>(rt);
  screen->y = -500;
  screen->alpha = 0;
  screen->visible = false;
  auto bg = std::make_shared<rt::Bitmap>(rt, "bg", 800, 500);
  auto button = std::make_shared<rt::Bitmap>(rt, "button", 40, 20);
  button->x = 10;
  auto hidden = std::make_shared<rt::Bitmap>(rt, "hidden", 40, 20);
  hidden->visible = false;
  for (const auto& o : {bg, button, hidden}) screen->addChild(o);
  root->addChild(screen);
  rt.keepReady(screen, true);
  out.lacking = {"bg", "button", "hidden"};

  rt.prepareAhead(out);
  EXPECT_EQ(out.prepared, Calls{}) << "only kept between frames, never made";
  EXPECT_EQ(out.kept, (Calls{"bg", "button"}));
  EXPECT_EQ(out.aside, (Calls{"bg", "button"})) << "each offered to be made aside";
  out.takesAside = {"bg"};
  out.aside.clear();
  rt.prepareAhead(out);
  EXPECT_EQ(out.aside, Calls{"bg"}) << "one in the making at a time";
  EXPECT_TRUE(rt.makeReady(out));
  EXPECT_TRUE(rt.makeReady(out));
  EXPECT_FALSE(rt.makeReady(out)) << "all it shows is made";
  EXPECT_EQ(out.prepared, (Calls{"bg 0,-500 800x500", "button 10,-500 40x20"}));

  out.lacking = {"bg"};
  out.prepared.clear();
  root->removeChild(screen.get());
  EXPECT_FALSE(rt.makeReady(out)) << "a screen out of the tree";
  root->addChild(screen);
  rt.keepReady(screen, false);
  EXPECT_FALSE(rt.makeReady(out)) << "a screen let go of";
  EXPECT_EQ(out.prepared, Calls{});
}

TEST_F(Drawing, AStandInInNoTreeHasItsPicturesMadeAsAChildOfWhatItWillStandIn) {
  // What a screen not built yet will show: made at the place and size it will have beneath
  // `under`, kept between frames, and let go of with `under` off the stage or when asked.
  auto under = std::make_shared<rt::DisplayObject>(rt);
  under->x = 20;
  under->scaleX = under->scaleY = 2;
  root->addChild(under);
  auto standIn = std::make_shared<rt::DisplayObject>(rt);
  standIn->x = 5;
  standIn->y = 5;
  auto trees = std::make_shared<rt::Bitmap>(rt, "trees", 10, 10);
  trees->x = 1;
  standIn->addChild(trees);
  rt.keepReadyAs(standIn, under);
  out.lacking = {"trees"};
  rt.prepareAhead(out);
  EXPECT_EQ(out.kept, Calls{"trees"});
  EXPECT_TRUE(rt.makeReady(out));
  EXPECT_FALSE(rt.makeReady(out));
  EXPECT_EQ(out.prepared, Calls{"trees 32,10 20x20"});

  out.lacking = {"trees"};
  out.prepared.clear();
  root->removeChild(under.get());
  EXPECT_FALSE(rt.makeReady(out)) << "beneath what is off the stage";
  root->addChild(under);
  rt.keepReady(standIn, false);
  EXPECT_FALSE(rt.makeReady(out)) << "a stand-in let go of";
  EXPECT_EQ(out.prepared, Calls{});
}

TEST_F(Drawing, WhatATweenFadesInFromNothingHasItsPicturesBegunBetweenFrames) {
  // A level just built, at alpha 0 as its fade begins: the frame after draws all of it for the
  // first time. Only what is faded in from nothing, on the stage and visible, and only the
  // pictures the renderer lacks.
  struct Case {
    const char* label;
    double to;  // the tween's alpha
    std::function<void(rt::DisplayObject&)> change;
    Calls coming;
  };
  const Calls tile{"tile 30,0 100x100"};
  for (const Case& c :
       {Case{"fading in", 1, {}, tile}, Case{"standing at nothing", -1, {}, {}},
        Case{"fading out", 0, {}, {}}, Case{"hidden", 1, [](rt::DisplayObject& s) { s.visible = false; }, {}},
        Case{"in a hidden parent", 1, [](rt::DisplayObject& s) { s.parent()->visible = false; }, {}},
        Case{"off the stage", 1, [](rt::DisplayObject& s) { s.parent()->removeChild(&s); }, {}},
        Case{"already seen", 1, [](rt::DisplayObject& s) { s.alpha = 0.01; }, {}}}) {
    SCOPED_TRACE(c.label);
    auto group = std::make_shared<rt::DisplayObject>(rt);
    root->addChild(group);
    auto screen = std::make_shared<rt::DisplayObject>(rt);
    screen->x = 10;
    screen->scaleX = screen->scaleY = 2;
    auto held = std::make_shared<rt::Bitmap>(rt, "held", 20, 20);
    auto tile = std::make_shared<rt::Bitmap>(rt, "tile", 50, 50);
    tile->x = 10;
    auto hidden = std::make_shared<rt::Bitmap>(rt, "hidden", 20, 20);
    hidden->visible = false;
    for (const auto& o : {held, tile, hidden}) screen->addChild(o);
    group->addChild(screen);
    screen->alpha = 0;
    if (c.to >= 0) rt.tween(screen, 3, {{rt::TweenProp::Alpha, c.to}});
    if (c.change) c.change(*screen);
    out.lacking = {"tile", "hidden"};
    out.coming.clear();
    rt.prepareAhead(out);
    EXPECT_EQ(out.coming, c.coming);
    root->removeChild(group.get());
  }
}

TEST_F(Drawing, WhatCodeMayBringOnAtAnyStepHasItsPicturesBegunAFewBetweenFrames) {
  // A figure that turns at a key shows its new direction's first picture in that step's frame;
  // so does a bomb laid, a blast. "turner" shows a dot of 10, 20, 30 and 40 at its four labels.
  auto clip = std::make_shared<rt::Clip>(rt, "turner");
  clip->x = 100;
  clip->y = 40;
  clip->scaleX = clip->scaleY = 2;
  clip->gotoAndStop("up");
  root->addChild(clip);
  auto bomb = std::make_shared<rt::DisplayObject>(rt);  // laid later, in no tree until then
  bomb->addChild(std::make_shared<rt::Bitmap>(rt, "bomb", 50, 50));
  bomb->x = 300;
  auto board = std::make_shared<rt::DisplayObject>(rt);
  board->y = 10;
  root->addChild(board);
  rt.keepLikelyAs(bomb, board);
  auto ahead = [&](std::set<std::string> lacking) {
    out.lacking = std::move(lacking);
    out.likely.clear();
    out.aside.clear();
    rt.prepareAhead(out);
    EXPECT_EQ(out.aside, Calls{}) << "small pictures are not made aside";
    return out.likely;
  };
  // Labels in the order of their names, what the clip shows now left out; two at a time.
  out.kept.clear();
  EXPECT_EQ(ahead({"dot", "bomb"}), (Calls{"dot 100,40 80x80", "dot 100,40 20x20"}));
  EXPECT_EQ(ahead({"bomb"}), Calls{"bomb 300,10 50x50"}) << "as a child of where it will stand";
  EXPECT_EQ(ahead({}), Calls{}) << "all held: they are only kept";
  EXPECT_EQ(std::count(out.kept.begin(), out.kept.end(), "dot"), 9) << "three labels, three times";
  // A still screen (a level waiting for its first tap) shows no frame beside which to begin
  // them: its spare time begins them.
  out.lacking = {"bomb"};
  out.likely.clear();
  rt.makeReady(out);
  EXPECT_EQ(out.likely, Calls{"bomb 300,10 50x50"});
  clip->visible = false;
  root->removeChild(board.get());
  EXPECT_EQ(ahead({"dot", "bomb"}), Calls{}) << "hidden, and standing on nothing on the stage";
  clip->visible = true;
  root->removeChild(clip.get());
  EXPECT_EQ(ahead({"dot"}), Calls{}) << "off the stage";
  clip.reset();  // and gone: the runtime holds nothing of it
  EXPECT_EQ(ahead({"dot"}), Calls{});
}

struct Redraw : Drawing {
  // Frames drawn, out of `frames` frames of time.
  int drawn(int frames) {
    int n = 0;
    for (int i = 0; i < frames; ++i) {
      rt.advance(17);
      if (rt.render(out)) ++n;
      out.take();
    }
    return n;
  }
};

TEST_F(Redraw, NothingIsDrawnOnceTimelinesHaveStoppedAndTweensHaveEnded) {
  out.keeps = true;
  auto clip = std::make_shared<rt::Clip>(rt, "walkerish");
  root->addChild(clip);
  clip->gotoAndPlay("left");  // plays to its stop frame, half a second
  auto dot = add("dot", 0, 0, false);
  rt.tween(dot, 0.3, {{rt::TweenProp::X, 100}});
  EXPECT_GT(drawn(30), 10) << "moving";
  EXPECT_FALSE(clip->isPlaying());
  EXPECT_FALSE(rt.animating());
  EXPECT_EQ(drawn(120), 0) << "a stopped timeline and an ended tween";
  clip->gotoAndPlay("left");
  EXPECT_TRUE(rt.animating());
  EXPECT_GT(drawn(15), 0);  // its third frame brings in a child
}

}  // namespace
