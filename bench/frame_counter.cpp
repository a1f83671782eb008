// Preloaded into a program under measurement (LD_PRELOAD): notes every frame it presents, with
// the time and the size it went out at, in a small file that bench/run reads while the program
// runs. The same for the game and the baseline, and nothing in either knows about it.
//
// The file (GRAVOK_BENCH_FRAMES), little-endian:
//   u64 frames presented so far;
//   u64 CLOCK_MONOTONIC (ns) of the first present;
//   3 x 64 bytes of text, noted at the first present: the renderer SDL picked (with OpenGL's
//   own renderer name when it is OpenGL), then the SDL_RENDER_DRIVER and the
//   SDL_FRAMEBUFFER_ACCELERATION hints as SDL sees them (set by the user or by the program);
//   a ring of kRing entries, present n at n % kRing (SDL_RenderPresent, or a window surface
//   updated in parts): u64 CLOCK_MONOTONIC (ns) right after the
//   present returned, then i32 renderer output width and height, and i32 window width and
//   height, as they were at that present, then u64 a hash of the picture presented (read back
//   after the time was taken, only when GRAVOK_BENCH_PICTURES is set, since reading it costs
//   a frame's worth of memory traffic; 0 otherwise, 1 when it could not be read).

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;

namespace {

constexpr std::uint64_t kRing = 4096;  // over a minute at 60 frames a second

struct Present {
  std::uint64_t ns;
  std::int32_t outW, outH, winW, winH;
  std::uint64_t picture;
};
static_assert(sizeof(Present) == 32);

struct Counts {
  std::atomic<std::uint64_t> frames, firstNs;
  char renderer[64];
  char driverHint[64];
  char framebufferHint[64];
  Present ring[kRing];
};

// SDL_RendererInfo as SDL2's ABI has it; this file does without SDL's headers.
struct RendererInfo {
  const char* name;
  std::uint32_t flags, numTextureFormats, textureFormats[16];
  int maxTextureWidth, maxTextureHeight;
};

template <class F>
F sdl(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

void describe(SDL_Renderer* renderer, Counts& c) {
  RendererInfo info{};
  auto getInfo = sdl<int (*)(SDL_Renderer*, RendererInfo*)>("SDL_GetRendererInfo");
  if (getInfo != nullptr && getInfo(renderer, &info) == 0 && info.name != nullptr) {
    std::snprintf(c.renderer, sizeof c.renderer, "%s", info.name);
    if (std::strcmp(info.name, "opengl") == 0) {
      auto proc = sdl<void* (*)(const char*)>("SDL_GL_GetProcAddress");
      auto getString = proc ? reinterpret_cast<const char* (*)(unsigned)>(proc("glGetString")) : nullptr;
      if (const char* gl = getString ? getString(0x1F01) : nullptr)  // GL_RENDERER
        std::snprintf(c.renderer, sizeof c.renderer, "opengl (%s)", gl);
    }
  }
  auto hint = sdl<const char* (*)(const char*)>("SDL_GetHint");
  const char* driver = hint ? hint("SDL_RENDER_DRIVER") : nullptr;
  const char* fb = hint ? hint("SDL_FRAMEBUFFER_ACCELERATION") : nullptr;
  std::snprintf(c.driverHint, sizeof c.driverHint, "%s", driver ? driver : "");
  std::snprintf(c.framebufferHint, sizeof c.framebufferHint, "%s", fb ? fb : "");
}

Counts* counts() {
  static Counts* c = [] {
    const char* path = std::getenv("GRAVOK_BENCH_FRAMES");
    if (path == nullptr) return static_cast<Counts*>(nullptr);
    int fd = ::open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ::ftruncate(fd, sizeof(Counts)) != 0) return static_cast<Counts*>(nullptr);
    void* p = ::mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<Counts*>(p);
  }();
  return c;
}

// FNV-1a over the picture's pixels as ARGB8888, read back from the renderer: after a present a
// software renderer's window surface still holds what went out. Never 0 or 1, which mean
// "not read" and "could not be read".
std::uint64_t pictureHash(SDL_Renderer* renderer, int w, int h) {
  static const auto readPixels =
      sdl<int (*)(SDL_Renderer*, const void*, std::uint32_t, void*, int)>("SDL_RenderReadPixels");
  static std::vector<std::uint32_t> pixels;
  if (readPixels == nullptr || w <= 0 || h <= 0) return 1;
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  constexpr std::uint32_t kArgb8888 = 0x16362004;  // SDL_PIXELFORMAT_ARGB8888
  if (readPixels(renderer, nullptr, kArgb8888, pixels.data(), w * 4) != 0) return 1;
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint32_t p : pixels) hash = (hash ^ p) * 1099511628211ull;
  return hash < 2 ? hash + 2 : hash;
}

std::uint64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

namespace {

// A frame has just gone out to the display through `renderer`.
void noteFrame(SDL_Renderer* renderer) {
  Counts* c = counts();
  if (c == nullptr) return;
  const std::uint64_t now = monotonicNs();
  std::uint64_t none = 0;
  if (c->firstNs.compare_exchange_strong(none, now)) describe(renderer, *c);

  static const auto outputSize = sdl<int (*)(SDL_Renderer*, int*, int*)>("SDL_GetRendererOutputSize");
  static const auto windowOf = sdl<SDL_Window* (*)(SDL_Renderer*)>("SDL_RenderGetWindow");
  static const auto windowSize = sdl<void (*)(SDL_Window*, int*, int*)>("SDL_GetWindowSize");
  static const bool pictures = std::getenv("GRAVOK_BENCH_PICTURES") != nullptr;
  Present p{now, 0, 0, 0, 0, 0};
  if (outputSize != nullptr) outputSize(renderer, &p.outW, &p.outH);
  if (SDL_Window* w = windowOf != nullptr ? windowOf(renderer) : nullptr;
      w != nullptr && windowSize != nullptr)
    windowSize(w, &p.winW, &p.winH);
  if (pictures) p.picture = pictureHash(renderer, p.outW, p.outH);
  const std::uint64_t n = c->frames.load(std::memory_order_relaxed);
  c->ring[n % kRing] = p;
  c->frames.store(n + 1, std::memory_order_release);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using PresentFn = void (*)(SDL_Renderer*);
  static const PresentFn real = reinterpret_cast<PresentFn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (real != nullptr) real(renderer);
  noteFrame(renderer);
}

// A software renderer's frame may go out as only the parts of its window surface it drew
// again; SDL's own present goes to its surface inside the library and is not seen here twice.
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const void* rects, int count) {
  using UpdateFn = int (*)(SDL_Window*, const void*, int);
  static const UpdateFn real = reinterpret_cast<UpdateFn>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  const int status = real != nullptr ? real(window, rects, count) : -1;
  static const auto rendererOf = sdl<SDL_Renderer* (*)(SDL_Window*)>("SDL_GetRenderer");
  if (SDL_Renderer* r = rendererOf != nullptr ? rendererOf(window) : nullptr) noteFrame(r);
  return status;
}
