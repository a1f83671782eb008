/*
 * Reads and rewrites an SVG's root tag as plain text, without an XML parser. findAttribute serves
 * the other three functions: svgAspect takes proportions from the tag, bandableRoot records the
 * tag's place and viewBox, and svgBand builds from that record a copy showing only some rows. The
 * record's offsets hold only for the same string.
 */
#include "platform/sdl/svg_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::optional<SvgAttribute> findAttribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const std::size_t eq = at + name.size();
    const bool spaced = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    // The name must follow whitespace and touch = and a quote, so width is not found inside
    // stroke-width.
    if (!spaced || eq + 1 >= tag.size() || tag[eq] != '=' || (tag[eq + 1] != '"' && tag[eq + 1] != '\''))
      continue;
    const std::size_t close = tag.find(tag[eq + 1], eq + 2);
    if (close == std::string_view::npos) return std::nullopt;
    // The range takes in the whitespace before the name, so erasing it leaves neighbours
    // separated.
    return SvgAttribute{at - 1, close + 1, tag.substr(eq + 2, close - eq - 2)};
  }
  return std::nullopt;
}

double svgAspect(const std::string& svg) {
  const std::size_t open = svg.find("<svg");
  if (open == std::string::npos) return 0;
  const std::string_view tag = std::string_view(svg).substr(open, svg.find('>', open) - open);
  auto attribute = [&](std::string_view name) {
    const auto a = findAttribute(tag, name);
    return a ? std::string(a->value) : std::string();
  };
  double w = std::atof(attribute("width").c_str());
  double h = std::atof(attribute("height").c_str());
  if (w > 0 && h > 0) return w / h;
  double x = 0, y = 0;
  const std::string box = attribute("viewBox");
  // Each gap needs a space or comma: "0 0 200 100" gives 2.
  if (std::sscanf(box.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &x, &y, &w, &h) == 4 && w > 0 && h > 0)
    return w / h;
  return 0;
}

std::optional<SvgRoot> bandableRoot(const std::string& svg) {
  SvgRoot root;
  root.begin = svg.find("<svg");
  if (root.begin == std::string::npos) return std::nullopt;
  root.end = svg.find('>', root.begin);
  // A self-closing root holds no art to band.
  if (root.end == std::string::npos || svg[root.end - 1] == '/') return std::nullopt;
  const auto box = findAttribute(std::string_view(svg).substr(root.begin, root.end - root.begin), "viewBox");
  if (!box) return std::nullopt;
  const std::string boxText(box->value);
  if (std::sscanf(boxText.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &root.vbx, &root.vby, &root.vbw,
                  &root.vbh) != 4 ||
      !(root.vbw > 0) || !(root.vbh > 0))
    return std::nullopt;
  return root;
}

// With vbh 100, h 400, r0 100 and rows 50, the viewBox starts at vby + 25 and is 12.5 high.
std::string svgBand(const std::string& svg, const SvgRoot& root, int w, int h, int r0, int rows) {
  // The viewBox's rows [y0, y0 + height) are the picture's rows [r0, r0 + rows).
  const double y0 = root.vby + r0 * root.vbh / h, height = rows * root.vbh / h;
  std::string tag = svg.substr(root.begin, root.end - root.begin);
  // The old attributes must go first, since XML forbids duplicates.
  for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"})
    if (auto a = findAttribute(tag, name)) tag.erase(a->begin, a->end - a->begin);
  char text[200];
  std::snprintf(
      text, sizeof text,
      " width=\"%d\" height=\"%d\" viewBox=\"%.17g %.17g %.17g %.17g\" preserveAspectRatio=\"none\"", w, rows,
      root.vbx, y0, root.vbw, height);
  std::string out;
  out.reserve(svg.size() + 128);
  out.append(svg, 0, root.begin).append(tag).append(text).append(svg, root.end, std::string::npos);
  return out;
}

}  // namespace platform
