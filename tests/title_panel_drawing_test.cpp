// The title's panel as SDL's software renderer draws it into an in-memory canvas, at the window
// sizes of the usual screens: flat, it is the picture itself, exactly as a Bitmap would draw it;
// turned, its mesh covers every pixel inside it, drawn whole or in the clipped passes of a
// window's partial redraw.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/main.h"
#include "app/projected_panel.h"
#include "platform/sdl/canvas.h"
#include "runtime/display.h"
#include "support/harness.h"

namespace {

using testing_support::assets;
using testing_support::Game;

struct Size {
  int w, h;
};
// The default window on a 1280 x 800 screen, and on a 1600 x 1000 one.
constexpr Size kSizes[] = {{1024, 640}, {1200, 750}};
constexpr rt::Color kBeneath{255, 0, 255, 255};

struct Title {
  Game game;
  game::main& shell = *game.as<game::main>("");
  const game::ProjectedPanel& panel = *shell.titlePanel();
  rt::Transform transform = panel.globalTransform();

  void pose(int frame) { shell._coperta->gotoAndStop(frame); }
  // `p` drawn over a plain colour; in horizontal bands, each clipped to its own, when `bands`.
  void draw(const rt::DisplayObject& p, const rt::Transform& t, platform::Canvas& canvas, int bands = 0) {
    canvas.setScale(canvas.width() / rt::Runtime::kDesignWidth, canvas.height() / rt::Runtime::kDesignHeight);
    canvas.clear(kBeneath);
    for (int i = 0; i < bands; ++i) {
      const double h = rt::Runtime::kDesignHeight / bands;
      const rt::Rect part{0, i * h + 0.3, rt::Runtime::kDesignWidth, h};
      canvas.renderer().clipTo(&part);
      p.draw(canvas.renderer(), t, 1);
    }
    if (bands > 0) canvas.renderer().clipTo(nullptr);
    if (bands == 0) p.draw(canvas.renderer(), t, 1);
    canvas.endFrame();
  }
};

bool same(rt::Color a, rt::Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(TitlePanelDrawing, FlatItIsThePictureItselfWhereItStands) {
  Title t;
  // The picture of the panel, one design pixel below where the clip file puts it.
  rt::Bitmap picture(t.game.runtime, t.panel.image, t.panel.rect.w, t.panel.rect.h);
  const rt::Transform at = t.transform.then(t.panel.rect.x, t.panel.rect.y + 1, 1, 1);
  for (const Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    platform::Canvas want(assets(), s.w, s.h), got(assets(), s.w, s.h), parts(assets(), s.w, s.h);
    t.draw(picture, at, want);
    // As in the game, the last turned pose comes first: its raster of the art serves the picture,
    // so the panel is never held twice.
    for (int frame : {game::ProjectedPanel::kLastFrame - 1, game::ProjectedPanel::kLastFrame}) {
      t.pose(frame);
      t.draw(t.panel, t.transform, got);
      t.draw(t.panel, t.transform, parts, 5);
    }
    EXPECT_EQ(got.stats().cachedImages, 1u);
    EXPECT_EQ(got.stats().imageRasterisations, 1u);
    int differ = 0, differInParts = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        differ += !same(got.pixel(x, y), want.pixel(x, y));
        differInParts += !same(parts.pixel(x, y), want.pixel(x, y));
      }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(differInParts, 0);
  }
}

// Whether pixel centre (x, y) lies at least `inset` inside the convex quad `c`.
bool inside(const std::array<std::array<double, 2>, 4>& c, double x, double y, double inset) {
  double turn = 0;
  for (int i = 0; i < 4; ++i) turn += c[i][0] * c[(i + 1) % 4][1] - c[(i + 1) % 4][0] * c[i][1];
  for (int i = 0; i < 4; ++i) {
    const auto &a = c[i], &b = c[(i + 1) % 4];
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double d = (ex * (y - a[1]) - ey * (x - a[0])) / std::hypot(ex, ey);
    if ((turn > 0 ? d : -d) < inset) return false;
  }
  return true;
}

TEST(TitlePanelDrawing, TurnedOrFlatNothingBeneathShowsThroughIt) {
  // The panel with an opaque art in its place: any pixel of the colour beneath inside it is a
  // seam between the mesh's cells.
  Title t;
  platform::Canvas probe(assets(), 800, 500);
  ASSERT_TRUE(probe.renderer().imageOpaque("title_bg", {0, 0, 800, 500}));
  game::ProjectedPanel opaque(t.game.runtime, "title_bg", t.panel.rect, t.shell._coperta);
  opaque.perspective = t.panel.perspective;
  const int frames[] = {40, 43, 47, 50, 53, 57, 59, 60};
  for (const Size s : kSizes) {
    const double sx = s.w / rt::Runtime::kDesignWidth, sy = s.h / rt::Runtime::kDesignHeight;
    platform::Canvas canvas(assets(), s.w, s.h);
    for (int frame : frames) {
      t.pose(frame);
      auto corners = opaque.corners(game::ProjectedPanel::poseAtFrame(frame), t.transform.tx, t.transform.ty);
      double x0 = s.w, y0 = s.h, x1 = 0, y1 = 0;
      for (auto& c : corners) {
        c = {c[0] * sx, c[1] * sy};
        x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]), x1 = std::max(x1, c[0]), y1 = std::max(y1, c[1]);
      }
      for (int bands : {0, 5}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h) + ", frame " + std::to_string(frame) +
                     (bands ? ", in clipped parts" : ""));
        t.draw(opaque, t.transform, canvas, bands);
        int shown = 0, seams = 0;
        for (int y = static_cast<int>(y0); y < y1; ++y)
          for (int x = static_cast<int>(x0); x < x1; ++x)
            if (inside(corners, x + 0.5, y + 0.5, 1.5)) {
              ++shown;
              seams += same(canvas.pixel(x, y), kBeneath);
            }
        EXPECT_GT(shown, 5000);
        EXPECT_EQ(seams, 0);
      }
    }
  }
}

}  // namespace
