#include "platform/sdl/frame_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_ptrs.h"

namespace platform {

namespace {

int channel(Uint32 p, int shift) {
  return static_cast<int>((p >> shift) & 0xFF);
}

int difference(Uint32 a, Uint32 b) {
  return std::max({std::abs(channel(a, 16) - channel(b, 16)), std::abs(channel(a, 8) - channel(b, 8)),
                   std::abs(channel(a, 0) - channel(b, 0))});
}

bool savePng(const std::vector<Uint32>& pixels, int w, int h, const std::filesystem::path& file) {
  // The surface only borrows the pixels.
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(pixels.data()), w, h, 32, w * 4,
                                                  SDL_PIXELFORMAT_ARGB8888));
  return s && IMG_SavePNG(s.get(), file.c_str()) == 0;
}

}  // namespace

FrameCheck::FrameCheck(rt::Runtime& runtime, SDL_Renderer* sdl, SdlRenderer& shown,
                       const rt::AssetLibrary& assets, std::filesystem::path dir)
    : rt_(runtime),
      sdl_(sdl),
      shown_(shown),
      fresh_(std::make_unique<SdlRenderer>(sdl, assets, SdlRenderer::Drawing::Afresh)),
      dir_(std::move(dir)) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) throw std::runtime_error("cannot make " + dir_.string() + ": " + ec.message());
}

FrameCheck::~FrameCheck() = default;

bool FrameCheck::read(std::vector<Uint32>& into, int w, int h) {
  into.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  return SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, into.data(), w * 4) == 0;
}

void FrameCheck::drawFresh(int w, int h) {
  fresh_->setScale(shown_.scaleX(), shown_.scaleY());
  rt_.renderWhole(*fresh_);
  fresh_->present();
  if (!read(b_, w, h)) throw std::runtime_error(sdlError("cannot read the fresh frame back"));
}

void FrameCheck::ahead() {
  fresh_->setScale(shown_.scaleX(), shown_.scaleY());
  rt_.prepareAhead(*fresh_);
}

void FrameCheck::compare() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  if (!read(a_, w, h)) throw std::runtime_error(sdlError("cannot read the window's frame back"));
  drawFresh(w, h);
  ++frames_;
  judge(a_, w, h, "frame " + std::to_string(frames_), "frame-" + std::to_string(frames_));
  // What the window now presents: the fresh drawing is left in the output.
  last_ = b_;
  lastW_ = w;
  lastH_ = h;
}

void FrameCheck::unchanged() {
  int w = 0, h = 0;
  if (last_.empty() || SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w != lastW_ || h != lastH_) return;
  // Drawn into the output and never presented; what the renderer next draws over it is all
  // the same the picture it last presented, unless this check finds it stale.
  drawFresh(w, h);
  ++stills_;
  const std::string after = "frame " + std::to_string(frames_);
  judge(last_, w, h, "no frame after " + after, "unchanged-after-frame-" + std::to_string(frames_));
}

void FrameCheck::judge(const std::vector<Uint32>& shown, int w, int h, const std::string& what,
                       const std::string& stem) {
  std::size_t differing = 0, at = 0;
  int worst = 0;
  // Most rows are equal to the bit: those are passed over whole, which keeps a frame's check
  // cheap in a build without optimisation too.
  const std::size_t width = static_cast<std::size_t>(w);
  for (std::size_t row = 0; row < shown.size(); row += width) {
    if (std::memcmp(&shown[row], &b_[row], width * sizeof(Uint32)) == 0) continue;
    for (std::size_t i = row; i < row + width; ++i) {
      if (shown[i] == b_[i]) continue;
      const int d = difference(shown[i], b_[i]);
      if (d <= kTolerance) continue;
      if (differing++ == 0) at = i;
      worst = std::max(worst, d);
    }
  }
  if (differing == 0) return;
  if (++mismatches_ <= kSaved) save(shown, b_, w, h, stem + "-t" + std::to_string(rt_.now()));
  if (first_.empty()) {
    first_ = what + " at " + std::to_string(rt_.now()) + " ms: " + std::to_string(differing) +
             " pixels differ (up to " + std::to_string(worst) + "), the first at " +
             std::to_string(at % width) + "," + std::to_string(at / width);
  }
}

void FrameCheck::save(const std::vector<Uint32>& shown, const std::vector<Uint32>& fresh, int w, int h,
                      const std::string& stem) {
  std::vector<Uint32> diff(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // What differs in red, over a dim picture of the frame.
    const Uint32 grey =
        static_cast<Uint32>((channel(fresh[i], 16) + channel(fresh[i], 8) + channel(fresh[i], 0)) / 9);
    diff[i] = difference(shown[i], fresh[i]) > kTolerance ? 0xFFFF0000u
                                                          : 0xFF000000u | grey << 16 | grey << 8 | grey;
  }
  savePng(shown, w, h, dir_ / (stem + "-shown.png"));
  savePng(fresh, w, h, dir_ / (stem + "-fresh.png"));
  savePng(diff, w, h, dir_ / (stem + "-diff.png"));
}

std::string FrameCheck::summary() const {
  // Which of SDL's renderers drew them: a test asking for one by name can see that it got it.
  SDL_RendererInfo info{};
  const char* drawnBy = SDL_GetRendererInfo(sdl_, &info) == 0 && info.name ? info.name : "unknown";
  std::string o = "frames checked: " + std::to_string(frames_) + " (" + drawnBy + " renderer) and " +
                  std::to_string(stills_) +
                  " steps with none presented, differing: " + std::to_string(mismatches_);
  if (!first_.empty()) o += "; first: " + first_ + " (saved in " + dir_.string() + ")";
  return o;
}

}  // namespace platform
