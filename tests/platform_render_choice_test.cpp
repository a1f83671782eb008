// Which way SDL draws: a software OpenGL takes SDL's own software path, a GPU keeps the
// accelerated renderer, and what the user set always wins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/render_choice.h"

namespace {

// Checks two decisions as tables of plain values: whether an OpenGL renderer string names a
// software implementation, and which of two settings should be made from the facts about the
// machine and the user's choices. The string judged in the first table is also one of the facts in
// the second.
TEST(RenderChoice, KnowsSoftwareOpenGlByTheNamesItGivesItself) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // Case must not matter (LLVMPIPE), and "LLVM" alone proves nothing, since the radeonsi GPU names
  // it too. An empty string counts as not software.
  for (const Case& c : std::vector<Case>{{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                                         {"softpipe", true},
                                         {"Software Rasterizer", true},
                                         {"Mesa DRI swrast", true},
                                         {"Google SwiftShader", true},
                                         {"GDI Generic", true},
                                         {"LLVMPIPE", true},
                                         {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                                         {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                                         {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
                                         {"", false}})
    EXPECT_EQ(platform::isSoftwareGl(c.renderer), c.software) << c.renderer;
}

TEST(RenderChoice, TakesTheSoftwarePathOnlyWithoutAGpuAndNeverAgainstTheUser) {
  struct Case {
    const char* what;
    // Filled by position: the driver the user named, whether they set the framebuffer, whether the
    // GPU device is missing, the OpenGL name. Swapping the two bools would still compile.
    platform::RenderFacts facts;
    bool setDriver, setFramebuffer;
  };
  // A named driver blocks both settings, while a framebuffer choice blocks only its own: {"",
  // true, true, ""} still sets the driver.
  const std::vector<Case> cases = {
      {"a GPU", {"", false, false, "Mesa Intel(R) UHD Graphics"}, false, false},
      {"no GPU device at all", {"", false, true, ""}, true, true},
      {"OpenGL on llvmpipe", {"", false, false, "llvmpipe (LLVM 15.0.6, 256 bits)"}, true, true},
      {"a GPU device but OpenGL could not be asked", {"", false, false, ""}, false, false},
      {"the user asked for software", {"software", false, true, ""}, false, false},
      {"the user asked for software on llvmpipe", {"software", false, false, "llvmpipe"}, false, false},
      {"the user asked for OpenGL", {"opengl", false, true, ""}, false, false},
      {"the user set the framebuffer", {"", true, true, ""}, true, false},
      {"the user set both", {"software", true, true, ""}, false, false},
  };
  for (const Case& c : cases) {
    const platform::RenderChoice got = platform::decideRenderPath(c.facts);
    EXPECT_EQ(got.setDriver, c.setDriver) << c.what;
    EXPECT_EQ(got.setFramebuffer, c.setFramebuffer) << c.what;
  }
}

}  // namespace
