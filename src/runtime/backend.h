#pragma once

// The narrow interface between the runtime and a platform. The runtime draws, plays and
// stores through these; a platform (SDL2, POSIX files, the browser, or nothing at all when
// headless) implements them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"

namespace rt {

// Text style of a text field.
struct TextFormat {
  std::string font = "Arial";  // "Arial" is served by Liberation Sans
  int size = 12;
  bool bold = false;
  bool underline = false;
  bool center = false;
  Color color{0, 0, 0, 255};
};

// What a text field asks the renderer to draw, in design coordinates.
struct TextDraw {
  const std::string* text = nullptr;
  const TextFormat* format = nullptr;
  Rect box;                       // the field's box on screen
  double scaleX = 1, scaleY = 1;  // the field's own scale on screen (font size is scaled by it)
  bool border = false;
  Color borderColor{0, 0, 0, 255};
  bool background = false;
  Color backgroundColor{255, 255, 255, 255};
  bool wordWrap = false;
  double indent = 0;  // design pixels at the left of the box that the text keeps clear of
  double alpha = 1;
};

// A vertex of a textured mesh: position in design coordinates, texture coordinate in 0..1.
struct MeshVertex {
  float x = 0, y = 0, u = 0, v = 0;
};

// The art a frame draws, for a renderer to ask of while the frame is drawn.
class FrameArt {
 public:
  // Whether any call of the frame draws `image`, at any size, shown or hidden.
  virtual bool draws(std::string_view image) const = 0;

 protected:
  ~FrameArt() = default;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // The art file `image` (an SVG under assets/art, without extension) drawn to fill `dest`.
  virtual void drawImage(const std::string& image, const Rect& dest, double alpha) = 0;
  virtual void drawText(const TextDraw& text) = 0;
  virtual void fillRect(const Rect& dest, Color color, double alpha) = 0;
  // `image` will soon be drawn to fill `dest`: a renderer that keeps pictures may make it now,
  // between frames, so that the frame that shows it first is not late.
  virtual void prepareImage(const std::string& /*image*/, const Rect& /*dest*/) {}
  // A mesh of `image` at `pixelW` x `pixelH` design pixels is drawn in the frame being
  // planned: a renderer may begin making its picture beside the frame's others.
  virtual void comingMesh(const std::string& /*image*/, double /*pixelW*/, double /*pixelH*/) {}
  // `image` will be drawn to fill `dest` in a frame soon (what fades in from nothing): a
  // renderer may begin making its picture now, beside the frames, without waiting for it.
  virtual void comingImage(const std::string& /*image*/, const Rect& /*dest*/) {}
  // `image` may be drawn to fill `dest` from any step on, unforeseen (a figure turning at a
  // key): a renderer may make it beside the frames where that adds nothing to its peak of
  // memory, and keeps it while it is asked for. True when it began making it now.
  virtual bool likelyImage(const std::string& /*image*/, const Rect& /*dest*/) { return false; }
  // Triangles of `image` (indices into vertices, three per triangle). The art is rasterised
  // at `pixelW` x `pixelH` design pixels before mapping.
  virtual void drawMesh(const std::string& image, double pixelW, double pixelH,
                        const std::vector<MeshVertex>& vertices, const std::vector<int>& indices,
                        double alpha) = 0;

  // Layers: a run of drawing calls that seldom changes, which a renderer that keeps pictures
  // between frames may keep as one. `slot` is the run's place among this frame's layers,
  // `version` a digest of its calls (equal digests: the same picture), `area` the part of the
  // stage they cover, `alpha` the alpha the whole run is shown at (a fading screen's): its
  // picture is made of the calls drawn at their alpha divided by it, then shown at it, as a
  // faded picture of the whole rather than of each part over the others. The answer says what
  // the renderer does with the calls that follow, up to endLayer(), which follows either way.
  enum class LayerDraw {
    Kept,      // it shows the picture it kept: the calls are not sent
    Make,      // the calls make its picture (each at its alpha divided by the run's)
    Straight,  // the calls go straight to the output, each at its own alpha
  };
  virtual LayerDraw beginLayer(int slot, std::uint64_t version, const Rect& area, double alpha) {
    (void)slot, (void)version, (void)area, (void)alpha;
    return LayerDraw::Straight;
  }
  virtual void endLayer() {}
  // Whether the renderer keeps pictures of layers at all; one that does not draws every run
  // straight through (and says every layer is kept, so that it still gets only what changed).
  virtual bool makesLayers() const { return true; }
  // Whether the picture the renderer keeps for `slot` is of `version` and opaque all over
  // `area`: then whatever is drawn before it inside `area` cannot be seen, and is left out.
  virtual bool layerOpaque(int slot, std::uint64_t version, const Rect& area) const {
    (void)slot, (void)version, (void)area;
    return false;
  }
  // Whether the art `image`, drawn to fill `dest` at full alpha, is opaque all over it: then
  // whatever is drawn before it inside `dest` cannot be seen, and is left out (a screen's
  // background over the one beneath). The renderer may make the picture to find out: it is
  // asked only of art that is about to be drawn. It may also answer false for a picture it has
  // only begun making, beside the frame's others: what lies beneath is then drawn too.
  virtual bool imageOpaque(const std::string& image, const Rect& dest) {
    (void)image, (void)dest;
    return false;
  }
  // Whether the renderer holds the picture of `version` for `slot`, ready to show.
  virtual bool layerKept(int slot, std::uint64_t version, const Rect& area) const {
    (void)slot, (void)version, (void)area;
    return false;
  }

  // Partial redraws. A renderer whose output still holds the last frame it showed (a software
  // renderer's window) is sent only the parts of the next frame that changed, each after
  // clipTo(part); clipTo(nullptr) ends such a frame, one with no parts too. Nothing outside
  // the parts may change, the clear included. clipTo returns the area (at least the part)
  // that anything drawing into what it lets through can touch: every call touching it is
  // sent, so the part shows exactly what a whole frame would.
  virtual bool keepsPicture() const { return false; }
  virtual Rect clipTo(const Rect* area) { return area ? *area : Rect{}; }
  // Drawing that follows, up to clipCall(nullptr), lands only within `within` too (in design
  // coordinates; a part of one call shown at another alpha than the rest of it). Where two
  // such parts of a call meet, every pixel goes to exactly one of them. False when the
  // renderer cannot: the call is then drawn once, whole.
  virtual bool clipCall(const Rect* within) {
    (void)within;
    return false;
  }
  // After a frame drawn in parts: art still shown, outside the parts, at `dest`. What the
  // renderer keeps of it must stay, as though it had been drawn again. Also art kept ready,
  // shown or not (Runtime::keepReady). False when the renderer holds no picture of it that
  // prepareImage() would make.
  virtual bool keepImage(const std::string& image, const Rect& dest) {
    (void)image;
    (void)dest;
    return true;
  }
  // Art kept ready (Runtime::keepReady) that keepImage() said is not held, asked for between
  // frames while the screen animates: a renderer may make it beside the frames, on threads,
  // over as many frames as it takes, so that no frame waits for it. True while it makes this
  // picture or another (which the others wait for).
  virtual bool makeAside(const std::string& image, const Rect& dest) {
    (void)image;
    (void)dest;
    return false;
  }
  // Whether the output still shows the last frame drawn through this renderer, as it was:
  // nothing since resized, rescaled, exposed or lost. Then a frame of the same drawing calls
  // is not drawn (nor presented) at all.
  virtual bool showsLastFrame() const { return keepsPicture(); }
  // A frame is about to be drawn (whole, or the parts of it that changed).
  virtual void beginFrame() {}
  // While a frame is prepared and drawn, what art it draws (null once it is drawn): a renderer
  // may let go of pictures the frame does not draw before it makes new ones.
  virtual void frameArt(const FrameArt* /*art*/) {}
};

// Sound output. Channels are small integers handed out by the backend; -1 means none.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Plays the sound asset `name` (assets/sounds/NAME.ogg or .wav) once plus `loops` repeats.
  virtual int play(const std::string& name, int loops) = 0;
  virtual void stop(int channel) = 0;
  virtual void pauseAll(bool paused) = 0;
  // The sound will likely be played soon: where its file can be read and decoded away from the
  // game's thread, that begins now, so that its first play does no more than start it.
  virtual void prepare(const std::string& /*name*/) {}
};

class NullAudio final : public AudioBackend {
 public:
  int play(const std::string&, int) override { return -1; }
  void stop(int) override {}
  void pauseAll(bool) override {}
};

// Where the documents folder's files are kept. Paths are whole (the folder's, joined with the
// file's own); the runtime's Files service resolves them, logs what was written and tells of
// failures, so that a platform only stores.
class FileBackend {
 public:
  virtual ~FileBackend() = default;
  virtual bool exists(const std::filesystem::path& file) const = 0;
  virtual std::optional<std::uintmax_t> size(const std::filesystem::path& file) const = 0;
  // The file's text, at most its first `limit` bytes; nothing when it is not a readable
  // regular file. Whatever stands in a file's place (a FIFO) must not stop the game.
  virtual std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit) const = 0;
  // Creates missing folders, empties the file and writes `text`. False on any failure.
  virtual bool write(const std::filesystem::path& file, const std::string& text) = 0;
  // The same, but the file always holds either its old or its new content, and a true answer
  // means the new one is on the disk. On a failure `why` says which step failed, and why.
  virtual bool writeDurably(const std::filesystem::path& file, const std::string& text, std::string& why) = 0;
};

// No storage at all: nothing is there, and nothing can be written.
class NullFiles final : public FileBackend {
 public:
  bool exists(const std::filesystem::path&) const override { return false; }
  std::optional<std::uintmax_t> size(const std::filesystem::path&) const override { return std::nullopt; }
  std::optional<std::string> read(const std::filesystem::path&, std::size_t) const override {
    return std::nullopt;
  }
  bool write(const std::filesystem::path&, const std::string&) override { return false; }
  bool writeDurably(const std::filesystem::path&, const std::string&, std::string& why) override {
    why = "no storage";
    return false;
  }
};

}  // namespace rt
