// Preloaded into a program under measurement (LD_PRELOAD): counts the frames it presents and
// notes when the first one went out, in a small file that bench/run reads while the program
// runs. The same for the game and the baseline, and nothing in either knows about it.
//
// The file (GRAVOK_BENCH_FRAMES) holds three unsigned 64-bit numbers: frames presented, and
// the wall clock (CLOCK_REALTIME, ns) of the first and of the latest present; then, as text
// of at most 63 bytes each, the renderer SDL picked (with OpenGL's own renderer name when it
// is OpenGL) and where the window's pixels are (SDL_FRAMEBUFFER_ACCELERATION as set).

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

struct SDL_Renderer;

namespace {

struct Counts {
  std::atomic<std::uint64_t> frames, firstNs, lastNs;
  char renderer[64];
  char framebuffer[64];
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
  if (getInfo == nullptr || getInfo(renderer, &info) != 0 || info.name == nullptr) return;
  std::snprintf(c.renderer, sizeof c.renderer, "%s", info.name);
  if (std::strcmp(info.name, "opengl") == 0) {
    auto proc = sdl<void* (*)(const char*)>("SDL_GL_GetProcAddress");
    auto getString = proc ? reinterpret_cast<const char* (*)(unsigned)>(proc("glGetString")) : nullptr;
    if (const char* gl = getString ? getString(0x1F01) : nullptr)  // GL_RENDERER
      std::snprintf(c.renderer, sizeof c.renderer, "opengl (%s)", gl);
  }
  auto hint = sdl<const char* (*)(const char*)>("SDL_GetHint");
  const char* fb = hint ? hint("SDL_FRAMEBUFFER_ACCELERATION") : nullptr;
  std::snprintf(c.framebuffer, sizeof c.framebuffer, "%s", fb ? fb : "");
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

std::uint64_t wallNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (real != nullptr) real(renderer);
  if (Counts* c = counts()) {
    const std::uint64_t now = wallNs();
    std::uint64_t none = 0;
    if (c->firstNs.compare_exchange_strong(none, now)) describe(renderer, *c);
    c->lastNs.store(now);
    c->frames.fetch_add(1);
  }
}
