#include "platform/sdl/render_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Linux lists every GPU the kernel drives under /dev/dri; with none there, any OpenGL is a
// software one and there is no need to pay for a GL context to ask.
bool noGpuDevice() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return false;
  }
  return true;
#else
  return false;
#endif
}

// GL_RENDERER of the OpenGL that a window would get, from a hidden window of its own.
std::string probeGlRenderer() {
#if defined(__EMSCRIPTEN__)
  return {};
#else
  constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without pulling in the GL headers
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (w == nullptr) return {};
  std::string name;
  if (SDL_GLContext ctx = SDL_GL_CreateContext(w)) {
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (const unsigned char* s = get ? get(kGlRenderer) : nullptr) name = reinterpret_cast<const char*>(s);
    SDL_GL_DeleteContext(ctx);
  }
  SDL_DestroyWindow(w);
  return name;
#endif
}

}  // namespace

bool isSoftwareGl(std::string_view glRenderer) {
  const std::string n = lower(glRenderer);
  for (const char* soft :
       {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic"})
    if (n.find(soft) != std::string::npos) return true;
  return false;
}

RenderChoice decideRenderPath(const RenderFacts& f) {
  // A renderer the user named is theirs whole: SDL then makes its own framebuffer choice for
  // it, unless the user set that too.
  if (!f.userDriver.empty()) return {};
  if (!f.noGpuDevice && !isSoftwareGl(f.glRenderer)) return {};
  return {true, !f.userFramebuffer};
}

void chooseRenderPath() {
  RenderFacts f;
  if (const char* d = SDL_getenv("SDL_RENDER_DRIVER")) f.userDriver = d;
  f.userFramebuffer = SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION") != nullptr;
  if (!f.userDriver.empty()) return;
  f.noGpuDevice = noGpuDevice();
  if (!f.noGpuDevice) f.glRenderer = probeGlRenderer();
  const RenderChoice c = decideRenderPath(f);
  if (c.setDriver) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (c.setFramebuffer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace platform
