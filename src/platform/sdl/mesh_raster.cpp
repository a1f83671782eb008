/*
 * Fills textured triangles row by row. For each triangle drawMeshRows() works out how the texture
 * coordinates change per output pixel, finds where each row's centre line crosses two edges, and
 * hands the pixels between them to span(). That gathers picture pixels in chunks and blends them
 * onto the output. A row's result depends on no other row, so separate bands of one mesh join
 * without a seam.
 */
#include "platform/sdl/mesh_raster.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/blend.h"

namespace platform {

namespace {

// The picture's pixels a span takes are gathered this many at a time, then blended as a row.
constexpr int kChunk = 256;

struct Edge {
  double x0, y0, dxdy, y1;  // from its upper end down to y1 (not included)
};

Edge edge(const SDL_Vertex& a, const SDL_Vertex& b) {
  // Ordered by height, so the two triangles that share an edge find the same crossings.
  const SDL_Vertex& top = a.position.y <= b.position.y ? a : b;
  const SDL_Vertex& bottom = &top == &a ? b : a;
  const double dy = static_cast<double>(bottom.position.y) - top.position.y;
  // A level edge gets slope 0 merely to avoid dividing by zero: its y0 equals its y1, so no row
  // ever crosses it.
  return {top.position.x, top.position.y,
          dy > 0 ? (static_cast<double>(bottom.position.x) - top.position.x) / dy : 0, bottom.position.y};
}

// Takes the nearest pixel for each of `n` steps; coordinates outside the picture repeat its border
// pixels.
template <class Pixel>
void gather(const MeshPicture& p, double u, double v, double du, double dv, int n, Pixel* into) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    // Clamped while still a double, because converting a value outside int's range is undefined.
    const int tx = static_cast<int>(std::clamp(std::floor(u), 0.0, p.w - 1.0));
    const int ty = static_cast<int>(std::clamp(std::floor(v), 0.0, p.h - 1.0));
    into[i] = reinterpret_cast<const Pixel*>(p.pixels + static_cast<std::ptrdiff_t>(ty) * p.pitch)[tx];
  }
}

void span(const MeshPicture& p, double u, double v, double du, double dv, int n, std::uint8_t alpha,
          std::uint32_t* dst) {
  for (int done = 0; done < n; done += kChunk) {
    const int k = std::min(kChunk, n - done);
    // Worked out afresh from the span's start, so rounding errors from the repeated additions in
    // gather() do not build up beyond one chunk.
    const double cu = u + du * done, cv = v + dv * done;
    if (p.format == SDL_PIXELFORMAT_RGB565) {
      std::uint16_t row[kChunk];
      gather(p, cu, cv, du, dv, k, row);
      blendRow565(row, dst + done, k, alpha);
    } else {
      std::uint32_t row[kChunk];
      gather(p, cu, cv, du, dv, k, row);
      if (p.format == SDL_PIXELFORMAT_RGB888)
        blendRow888(row, dst + done, k, alpha);
      else
        blendRowArgb(row, dst + done, k, alpha);
    }
  }
}

}  // namespace

void drawMeshRows(const MeshPicture& picture, const SDL_Vertex* vertices, const int* indices, int count,
                  std::uint8_t alpha, std::uint32_t* out, int outPitch, const SDL_Rect& within, int from,
                  int to) {
  from = std::max(from, within.y);
  to = std::min(to, within.y + within.h);
  const int left = within.x, right = within.x + within.w;
  for (int t = 0; t + 2 < count; t += 3) {
    const SDL_Vertex& a = vertices[indices[t]];
    const SDL_Vertex& b = vertices[indices[t + 1]];
    const SDL_Vertex& c = vertices[indices[t + 2]];
    const double ax = a.position.x, ay = a.position.y;
    const double e1x = b.position.x - ax, e1y = b.position.y - ay;
    const double e2x = c.position.x - ax, e2y = c.position.y - ay;
    // Twice the signed area. Its sign cancels out in the divisions below, so triangles of either
    // winding are drawn.
    const double area = e1x * e2y - e2x * e1y;
    // Written as a negation because a comparison with NaN is false, so NaN is skipped too.
    if (!(std::abs(area) >= 1e-9)) continue;  // flat, or not a number
    // The texture coordinates (in the picture's pixels) as planes over the output.
    const double su = picture.w, sv = picture.h;
    // u0 is the value at corner a; u1 and u2 are the differences from it along the two sides.
    const double u0 = a.tex_coord.x * su, u1 = b.tex_coord.x * su - u0, u2 = c.tex_coord.x * su - u0;
    const double v0 = a.tex_coord.y * sv, v1 = b.tex_coord.y * sv - v0, v2 = c.tex_coord.y * sv - v0;
    if (!std::isfinite(u0 + u1 + u2 + v0 + v1 + v2)) continue;
    // Solves for the gradient that gives u1 along side e1 and u2 along side e2. With sides (10, 0)
    // and (0, 10), u1 = 20 and u2 = 0, the area is 100, dudx is 2 and dudy 0.
    const double dudx = (u1 * e2y - u2 * e1y) / area, dudy = (u2 * e1x - u1 * e2x) / area;
    const double dvdx = (v1 * e2y - v2 * e1y) / area, dvdy = (v2 * e1x - v1 * e2x) / area;
    const Edge edges[3] = {edge(a, b), edge(b, c), edge(c, a)};
    const double top = std::min({ay, static_cast<double>(b.position.y), static_cast<double>(c.position.y)});
    const double bottom =
        std::max({ay, static_cast<double>(b.position.y), static_cast<double>(c.position.y)});
    // Within the rows and columns asked for before they become ints: a triangle may reach far
    // past the window.
    const int y0 = static_cast<int>(
        std::ceil(std::clamp(top - 0.5, static_cast<double>(from), static_cast<double>(to))));
    // One past the last row whose centre lies above the bottom. A triangle from 2.5 to 5.2 covers
    // rows 2 to 4; with its bottom at 4.5, row 4 would be left out.
    const int y1 = static_cast<int>(
        std::ceil(std::clamp(bottom - 0.5, static_cast<double>(from), static_cast<double>(to))));
    for (int y = y0; y < y1; ++y) {
      const double yc = y + 0.5;
      double xs[2];
      int found = 0;
      // The upper end counts and the lower does not, so a row through the corner between an upper
      // and a lower edge meets just one of them there, and the two crossings are on different
      // sides.
      for (const Edge& e : edges)
        if (found < 2 && e.y0 <= yc && yc < e.y1) xs[found++] = e.x0 + (yc - e.y0) * e.dxdy;
      if (found < 2) continue;
      const double xl = std::min(xs[0], xs[1]), xr = std::max(xs[0], xs[1]);
      const int x0 = static_cast<int>(
          std::ceil(std::clamp(xl - 0.5, static_cast<double>(left), static_cast<double>(right))));
      // The same rule across: a boundary at 3.5 gives pixel 3 to the triangle on its right, not to
      // the one on its left.
      const int x1 = static_cast<int>(
          std::ceil(std::clamp(xr - 0.5, static_cast<double>(left), static_cast<double>(right))));
      if (x0 >= x1) continue;
      // From corner a to the centre of the first pixel, where the texture planes are evaluated.
      const double px = x0 + 0.5 - ax, py = yc - ay;
      auto* dst = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                                   static_cast<std::ptrdiff_t>(y) * outPitch) +
                  x0;
      span(picture, u0 + dudx * px + dudy * py, v0 + dvdx * px + dvdy * py, dudx, dvdx, x1 - x0, alpha, dst);
    }
  }
}

}  // namespace platform
