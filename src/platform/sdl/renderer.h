#pragma once

// Draws the display tree with an SDL_Renderer. The stage (design size) is stretched to the
// output on both axes; art and text are rasterised at the real pixel size they cover, so they
// stay sharp at any window size, and the results are cached so each is made once per size.
//
// This class ties the parts together: the art's rasters (svg_raster.h) and the text's
// (text_raster.h), the caches of their textures (texture_cache.h), the pictures of layers
// (layers.h), and the pixel work on a software window's own pixels (pixels.h, dither.h,
// blend.h). renderer.cpp holds the frame and the drawing calls, renderer_art.cpp how art
// becomes textures, renderer_layers.cpp how layers are made and shown.

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sdl/art_in_making.h"
#include "platform/sdl/layers.h"
#include "platform/sdl/row_split.h"
#include "platform/sdl/sdl_ptrs.h"
#include "platform/sdl/svg_raster.h"
#include "platform/sdl/text_raster.h"
#include "platform/sdl/texture_cache.h"
#include "runtime/assets.h"
#include "runtime/backend.h"

namespace platform {

class SdlRenderer final : public rt::Renderer {
 public:
  // Afresh: every frame whole and straight (no layers, no partial frames), and present() only
  // finishes the drawing: a second renderer on a window's output that draws what the first
  // should have shown, to check it (pictures are made in the same formats as the first's).
  enum class Drawing { AsShown, Afresh };
  // `early`: pictures begun before the renderer was (early_start.h), made when first drawn.
  SdlRenderer(SDL_Renderer* renderer, const rt::AssetLibrary& assets, Drawing drawing = Drawing::AsShown,
              ArtInMaking* early = nullptr);
  // How the allocator serves the pictures' memory: set before any thread rasterises.
  static void tuneAllocator();
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Output pixels per design pixel, on each axis.
  void setScale(double sx, double sy);
  double scaleX() const { return sx_; }
  double scaleY() const { return sy_; }

  // Clears at the first drawing that needs it: a frame whose first layer covers the whole
  // output with opaque pixels is never cleared at all.
  void clear(rt::Color color = {0, 0, 0, 255});
  // Shows the frame and drops cached textures that have not been drawn for a while.
  void present();
  // The output pixels the next present() sends to the display (the parts drawn, or all), and
  // how long (ms) the last one took to send them.
  std::uint64_t presentPixels() const;
  double lastPresentMs() const { return lastPresentMs_; }
  // Nothing has been drawn for a while: the big pictures the last frame shown did without go.
  void settle();

  void drawImage(const std::string& image, const rt::Rect& dest, double alpha) override;
  void prepareImage(const std::string& image, const rt::Rect& dest) override;
  void drawText(const rt::TextDraw& text) override;
  void fillRect(const rt::Rect& dest, rt::Color color, double alpha) override;
  void drawMesh(const std::string& image, double pixelW, double pixelH,
                const std::vector<rt::MeshVertex>& vertices, const std::vector<int>& indices,
                double alpha) override;
  // Layers are kept as target textures at the output's pixel size, in the output's pixel grid,
  // so that a layer shows exactly what drawing its calls would.
  LayerDraw beginLayer(int slot, std::uint64_t version, const rt::Rect& area, double alpha) override;
  void endLayer() override;
  bool layerOpaque(int slot, std::uint64_t version, const rt::Rect& area) const override;
  bool imageOpaque(const std::string& image, const rt::Rect& dest) override;
  // Into a window that keeps its picture (the software renderer's), only what changed is drawn
  // each frame, which layers would hardly speed up: they are not made, and their memory (a
  // board's picture is a megabyte or two) is not spent.
  bool makesLayers() const override { return !keeps_ && !afresh_; }
  bool layerKept(int slot, std::uint64_t version, const rt::Rect& area) const override;
  // A software renderer draws into the window's own pixels, which stay as they are between
  // frames: then only the parts of a frame that changed are drawn again.
  bool keepsPicture() const override;
  rt::Rect clipTo(const rt::Rect* area) override;
  // The output still holds the last frame shown, at the same size and scale, and no window
  // event since can have taken it.
  bool showsLastFrame() const override;
  bool clipCall(const rt::Rect* within) override;
  bool keepImage(const std::string& image, const rt::Rect& dest) override;
  // A big picture is made a band at a time, its bands on threads; a small one is left to be
  // made when it is drawn or kept ready on a still screen, in a fraction of a millisecond. None
  // is begun while a screen fades over another, or while big pictures the screens before left
  // behind are still held: it would add to the program's peak of memory.
  bool makeAside(const std::string& image, const rt::Rect& dest) override;
  // Whether a picture is being made aside, and the bands of it made since put into its texture
  // (none waited for): the loop looks in more often than once a frame while one is.
  bool makingAside() const { return aside_ != nullptr; }
  void carryOnAside();
  void comingMesh(const std::string& image, double pixelW, double pixelH) override;
  void comingImage(const std::string& image, const rt::Rect& dest) override;
  // Begun on threads, as comingImage's are, only where the frames' own pictures are all there
  // is: none while a screen fades over another or the screens before are still held, nor one
  // of fewer than kLikelyLeast pixels, which the frame that shows it makes in no time.
  bool likelyImage(const std::string& image, const rt::Rect& dest) override;
  static constexpr std::uint64_t kLikelyLeast = 8 * 1024;
  void beginFrame() override { clear(); }
  // Told at the end of every frame's drawing too (null): what waits to be blended is done then.
  void frameArt(const rt::FrameArt* art) override {
    flushBlends();
    frameArt_ = art;
  }

  // Cache sizes, for tests and for keeping an eye on memory.
  std::size_t cachedImages() const { return images_.size(); }
  std::uint64_t imageTexturePixels() const;
  std::size_t cachedTexts() const { return texts_.size(); }
  std::uint64_t imageRasterisations() const { return imageLoads_ + coming_.begun(); }
  std::uint64_t textRenders() const { return textLoads_; }
  std::uint64_t layerRedraws() const { return layerLoads_; }
  std::uint64_t picturesMadeAside() const { return madeAside_; }

  // Real pixel size of a design length: rounded up so the art covers the whole area, but a
  // length that is a whole number apart from rounding noise stays that number.
  static int pixelSize(double designLength, double scale);

 private:
  // The frame and the drawing calls (renderer.cpp).
  SDL_FRect toPixels(const rt::Rect& r) const;
  static std::uint8_t alphaByte(double alpha);
  // Back to the part being drawn (or none) after drawing that clipped to something else.
  void restoreClip();
  void flushClear();
  // A picture blended at `a` into a software window's pixels, 1:1 at `r`; false when this one
  // cannot be (SDL then draws it).
  bool blendInto(CachedTexture& c, const SDL_FRect& r, std::uint8_t a);
  // The same for a fill at an alpha below 255 over `r`, and for the mesh in vertices_ (its
  // triangles `indices`, `count` of them in threes) taking its pixels from `c`.
  bool fillInto(const SDL_FRect& r, rt::Color color, std::uint8_t a);
  bool meshInto(CachedTexture& c, const int* indices, int count, std::uint8_t a);
  // A software window's own pixels, when what is drawn now goes straight into them (no layer,
  // no target texture), what SDL has queued drawn first; `within` is what a draw may touch
  // there (the clip within the output; empty when nothing). Null when draws go through SDL.
  SDL_Surface* windowPixels(SDL_Rect& within);
  // A blend into the window's pixels: `part` of the picture at `dest` (output pixels).
  struct Blend {
    SDL_Texture* texture;  // locked until it is done
    const std::uint8_t* pixels;
    int pitch;
    Uint32 format;
    const std::uint16_t* spans;  // where each row shows (CachedTexture::spans), or null
    SDL_Rect dest, part;
    std::uint8_t alpha;
  };
  static void blendRows(const Blend& b, SDL_Surface* out, int from, int to);
  // Does the blends that wait (blendInto), before anything else draws or the frame ends.
  void flushBlends();
  // A blend of this many pixels or more is shared out among threads (RowSplit): a window's
  // whole picture from 1280 x 400 up. Below, one thread does it in a fraction of a
  // millisecond, and the first frame starts no threads for it.
  static constexpr std::int64_t kSplitPixels = 512 * 1024;
  // Rows of the window that every waiting picture is blended into before the next rows: a band
  // of them 2560 pixels wide is 160 KB, which stays in a core's cache.
  static constexpr int kBlendBandRows = 16;
  static int watch(void* self, SDL_Event* event);

  // Art made into textures (renderer_art.cpp).
  // The art at w x h pixels; unless `trim` is false, its texture may hold only the part of it
  // that shows (CachedTexture::part).
  CachedTexture* image(const std::string& name, int w, int h, bool trim = true);
  // A new screen's big picture comes in: what the frame does not draw, and was not drawn for a
  // few frames (`big`: what counts as big), goes.
  void dropLeftBehind(std::uint64_t big);
  void dropOtherScales();
  std::optional<std::uint64_t> rescaledAt_;  // the frame the output's scale last changed in
  // The art at w x h pixels where it is made already (counted as used), else null.
  CachedTexture* madeImage(const std::string& name, int w, int h, bool trim);
  CachedTexture make(const std::string& name, int w, int h, bool trim, ArtInMaking::Coming* ahead);
  // A big picture made a band of rows at a time, straight into its texture (from `ahead`, its
  // bands begun already, when given); null when the art cannot be banded (then it is made whole).
  TexturePtr bandedImage(const std::string& svg, int w, int h, bool& opaque, SDL_Rect* part, SvgBands* ahead);
  // A big picture in the making, a band of rows at a time into its texture.
  struct Banded {
    TexturePtr texture;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    bool opaque = true;  // until a band shows otherwise
    int top = 0;         // rows left out above the first that shows anything (trimmed)
    int r0 = 0;          // the first row of the band to be put in next
  };
  enum class Bands { Going, Done, Failed };
  // Puts the bands into `made` from where it stands: all of them with `wait`, else those that
  // are made already (Going when some are not).
  Bands carryOn(Banded& made, SvgBands& bands, int w, int h, bool trim, bool wait);
  // The picture being made aside, finished (waiting for its bands with `wait`) and let go of;
  // none while it goes on without `wait`. Made as ever where it could not be made aside.
  std::optional<CachedTexture> finishAside(bool wait);

  // pictures; it is made into its texture here when first drawn or asked about, or once the
  // frame is shown. False where it is not: made already, no threads, or enough in the making.
  bool begin(const std::string& name, int w, int h, bool trim);
  TexturePtr wholeTexture(SDL_Surface* s);
  // A texture of only the part of `s` that shows (set in `part`; left empty when that is
  // nearly all of it, and the texture holds the whole).
  TexturePtr shownTexture(SDL_Surface* s, SDL_Rect& part);
  // The format opaque pictures are held in: the window's own, where it has no alpha.
  Uint32 opaqueFormat();
  TexturePtr opaqueTexture(const void* argb, int w, int h, int pitch);

  // Layers made and shown (renderer_layers.cpp).
  // The output pixels a layer over `area` covers; empty when none can be seen.
  SDL_Rect layerPixels(const rt::Rect& area) const;
  Layer* findLayer(std::uint64_t version, const rt::Rect& area);
  void showLayer(const Layer& layer);
  void examineLayer(Layer& layer);

  bool freedBig_ = false;                   // a big picture was made or went this frame
  const rt::FrameArt* frameArt_ = nullptr;  // what the frame being drawn draws

  SDL_Renderer* renderer_;
  const rt::AssetLibrary& assets_;
  double sx_ = 1, sy_ = 1;
  double ox_ = 0, oy_ = 0;  // output pixel at the origin of the layer being drawn
  std::uint64_t frame_ = 0;
  std::uint64_t imageLoads_ = 0, textLoads_ = 0, layerLoads_ = 0, madeAside_ = 0;
  bool clearOwed_ = false;
  bool frameCleared_ = false;  // the frame began with a clear: each clipped part begins with one
  bool keeps_ = false;         // set at construction: software, into a window
  bool afresh_ = false;
  // The window's pixels were replaced or exposed (any window event): the next frame is drawn
  // whole. Set from SDL's event watch.
  std::atomic<bool> lost_{true};
  std::atomic<bool> targetsLost_{false};  // the device dropped what was drawn into textures
  bool partialFrame_ = false;
  std::uint64_t shownFrames_ = 0;
  int shownW_ = 0, shownH_ = 0;
  double shownSx_ = 0, shownSy_ = 0;
  bool clipped_ = false;
  SDL_Rect clip_{0, 0, 0, 0};    // the part being drawn, in output pixels
  std::vector<SDL_Rect> parts_;  // the parts of this frame drawn in parts, in output pixels
  double lastPresentMs_ = 0;     // how long the last present took to send its frame
  bool callClipped_ = false;     // within the part, a piece of one call (clipCall)
  bool callHidden_ = false;      // that piece shows nothing of the part
  SDL_Rect callClip_{0, 0, 0, 0};
  rt::Color clearColor_{0, 0, 0, 255};
  ImageCache images_;
  TextureCache<TextKey, TextKeyLess> texts_;
  TextRaster text_;
  LayerStore layers_;
  int drawingLayer_ = -1;  // index in layers_ of the one being drawn into, or -1
  double layerAlpha_ = 1;  // the layer being shown or made is shown at this
  SDL_BlendMode premultiplied_;
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::vector<SDL_Vertex> vertices_;  // reused by every mesh
  std::vector<Uint32> pixels_;        // reused when a layer is examined
  RowSplit rows_{rowHelpers()};       // rows of big blends, fills and meshes, shared out
  std::vector<Blend> blends_;         // small blends waiting, in the order drawn
  SDL_Surface* blendsOut_ = nullptr;  // the window's pixels they go into
  SDL_Rect blendsArea_{0, 0, 0, 0};   // all they cover
  std::int64_t blendPixelsQueued_ = 0;
  // Whether this frame, and the last one shown, drew a big picture or layer at an alpha: a
  // screen fading over another, whose two screens' pictures are the program's peak of memory.
  // No picture is begun aside on top of them.
  bool fades_ = false, faded_ = false;
  // The picture made aside (makeAside), its text before the bands that read it.
  struct Aside {
    ImageKey key;
    double sx, sy;  // the scale it was asked for at
    std::string svg;
    std::unique_ptr<SvgBands> bands;
    Banded made;
  };
  // The pictures begun and not yet made into textures. Last, so that they go first: each waits
  // for its threads (which hold none of the renderer).
  std::unique_ptr<Aside> aside_;
  ArtInMaking coming_;
};

}  // namespace platform
