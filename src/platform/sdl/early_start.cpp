#include "platform/sdl/early_start.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#if defined(GRAVOK_HAS_X11)
#include <X11/Xlib.h>
#endif

#include "platform/sdl/frame_loop.h"
#include "platform/sdl/renderer.h"

namespace platform {

namespace {

// Sees the frame's drawing calls and notes each picture at the size the renderer would ask for
// it (SdlRenderer::drawImage and drawMesh), drawing nothing.
class FirstFrameArt final : public rt::Renderer {
 public:
  explicit FirstFrameArt(Scale s) : s_(s) {}

  void drawImage(const std::string& image, const rt::Rect& dest, double alpha) override {
    if (alpha > 0 && dest.w > 0 && dest.h > 0)
      want(image, dest.w, dest.h, true, {dest.x * s_.x, dest.y * s_.y, dest.w * s_.x, dest.h * s_.y});
  }
  void drawMesh(const std::string& image, double pixelW, double pixelH,
                const std::vector<rt::MeshVertex>& vertices, const std::vector<int>&, double alpha) override {
    if (alpha <= 0 || vertices.empty()) return;
    double x0 = vertices[0].x, y0 = vertices[0].y, x1 = x0, y1 = y0;
    for (const rt::MeshVertex& v : vertices) {
      x0 = std::min<double>(x0, v.x), y0 = std::min<double>(y0, v.y);
      x1 = std::max<double>(x1, v.x), y1 = std::max<double>(y1, v.y);
    }
    want(image, pixelW, pixelH, false, {x0 * s_.x, y0 * s_.y, (x1 - x0) * s_.x, (y1 - y0) * s_.y});
  }
  void drawText(const rt::TextDraw&) override {}
  void fillRect(const rt::Rect&, rt::Color, double) override {}
  // Every picture is seen as it is drawn, none through a layer's.
  bool makesLayers() const override { return false; }

  // Begins the pictures noted, the topmost first. One that lies wholly within a picture drawn
  // over it is left out: most likely hidden (a screen's background beneath another's), and
  // made when drawn if it shows after all.
  void begin(ArtInMaking& art) const {
    for (std::size_t i = wanted_.size(); i-- > 0;) {
      const Want& w = wanted_[i];
      const bool hidden = std::any_of(wanted_.begin() + static_cast<std::ptrdiff_t>(i) + 1, wanted_.end(),
                                      [&](const Want& above) { return above.area.contains(w.area); });
      if (!hidden) art.begin(w.name, w.w, w.h, w.trim, kBigAtOnce);
    }
  }

 private:
  // The first frame's big pictures all at once: nothing else is being made, and they are its wait.
  static constexpr std::size_t kBigAtOnce = 4;

  struct Want {
    std::string name;
    int w, h;
    bool trim;
    rt::Rect area;  // in window pixels
  };

  void want(const std::string& image, double designW, double designH, bool trim, const rt::Rect& area) {
    wanted_.push_back(
        {image, SdlRenderer::pixelSize(designW, s_.x), SdlRenderer::pixelSize(designH, s_.y), trim, area});
  }

  const Scale s_;
  std::vector<Want> wanted_;
};

}  // namespace

std::optional<Size> desktopSize() {
#if defined(GRAVOK_HAS_X11)
  // Only where the video system will be X11's.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && *driver != '\0' && std::strcmp(driver, "x11") != 0) return std::nullopt;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const int screen = DefaultScreen(display);
  int x0 = 0, y0 = 0, x1 = DisplayWidth(display, screen), y1 = DisplayHeight(display, screen);
  // Within the window manager's work area, as the video system's usable bounds are.
  const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (workArea != None &&
      XGetWindowProperty(display, RootWindow(display, screen), workArea, 0, 4, False, AnyPropertyType, &type,
                         &format, &items, &after, &data) == Success &&
      data != nullptr && format == 32 && items >= 4) {
    const long* area = reinterpret_cast<const long*>(data);  // 32-bit items come as longs
    x0 = std::max<long>(x0, area[0]);
    y0 = std::max<long>(y0, area[1]);
    x1 = std::min<long>(x1, area[0] + area[2]);
    y1 = std::min<long>(y1, area[1] + area[3]);
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Size{x1 - x0, y1 - y0};
#else
  return std::nullopt;
#endif
}

void beginFirstFrame(rt::Runtime& rt, ArtInMaking& art, int w, int h) {
  FirstFrameArt first(stageScale(w, h));
  rt.renderOnce(first);
  first.begin(art);
}

EarlyStart::EarlyStart(rt::Runtime& rt, const rt::AssetLibrary& assets, int w, int h) : art_(assets) {
  // Before any thread allocates: each keeps the arena it was given.
  SdlRenderer::tuneAllocator();
  try {
    thread_ = std::thread([this, &rt, w, h] {
      if (w > 0 && h > 0) {
        size_ = Size{w, h};
      } else if (const std::optional<Size> desktop = desktopSize()) {
        size_ = initialSize(0, 0, desktop->w, desktop->h);
      }
      if (size_) beginFirstFrame(rt, art_, size_->w, size_->h);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the first frame makes its pictures itself.
  }
}

EarlyStart::~EarlyStart() {
  join();
}

void EarlyStart::join() {
  if (thread_.joinable()) thread_.join();
}

ArtInMaking* EarlyStart::take(int w, int h) {
  join();
  if (size_ && size_->w == w && size_->h == h) return &art_;
  art_.clear();  // for another size they would only be held for nothing
  return nullptr;
}

}  // namespace platform
