#pragma once

// Textured triangles drawn straight into a software window's 32-bit pixels, a band of rows at
// a time, so that a big mesh (the title's panel as it turns) is shared out among threads: SDL's
// software renderer draws one at 2560 x 1440 in 10 to 20 ms on one thread.

#include <SDL.h>

#include <cstdint>

namespace platform {

// The picture the triangles take their pixels from: RGB565, RGB888 or ARGB8888.
struct MeshPicture {
  const std::uint8_t* pixels;
  int pitch;
  Uint32 format;
  int w, h;
};

// The triangles of `indices` (in threes, into `vertices`: positions in output pixels, texture
// coordinates over the whole picture) at `alpha`, into `out` (32-bit pixels, `outPitch` bytes a
// row), only within `within` and on rows [from, to). A pixel is drawn where its centre lies in a
// triangle, or on a left or top edge of one; neighbours that share an edge share its pixels out
// between them, each to exactly one. Each takes the picture's pixel nearest to its centre's
// texture coordinates, as SDL's software renderer does.
void drawMeshRows(const MeshPicture& picture, const SDL_Vertex* vertices, const int* indices, int count,
                  std::uint8_t alpha, std::uint32_t* out, int outPitch, const SDL_Rect& within, int from,
                  int to);

}  // namespace platform
