#pragma once

// How SDL draws the window, chosen before the window exists. With a GPU, SDL's accelerated
// renderer. Where OpenGL is only a software rasteriser (Mesa's llvmpipe, softpipe or swrast, as
// on a machine or virtual display without a GPU), SDL's own software renderer drawing straight
// into the window's pixels: the same work costs a fraction of the CPU there, and of the memory.

#include <string>
#include <string_view>

namespace platform {

// What the choice depends on.
struct RenderFacts {
  std::string userDriver;        // SDL_RENDER_DRIVER, empty when unset: the user's choice always wins
  bool userFramebuffer = false;  // SDL_FRAMEBUFFER_ACCELERATION is set: likewise
  bool noGpuDevice = false;      // the system shows no GPU at all (Linux: no /dev/dri nodes)
  std::string glRenderer;        // OpenGL's GL_RENDERER, when it was asked; empty otherwise
};

// True for the names that software OpenGL implementations give themselves.
bool isSoftwareGl(std::string_view glRenderer);

struct RenderChoice {
  bool setDriver = false;       // set SDL's render driver to "software"
  bool setFramebuffer = false;  // and have the window's pixels in memory, not on a GL texture
};
// The decision itself; needs no display.
RenderChoice decideRenderPath(const RenderFacts& facts);

// Looks at this machine (asking OpenGL its renderer only when a GPU device may be there) and sets
// SDL's hints accordingly. Call with the video subsystem up and before the window is created.
void chooseRenderPath();

}  // namespace platform
