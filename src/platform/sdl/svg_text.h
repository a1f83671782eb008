#pragma once

// An SVG's root element read and rewritten as text: the art's own proportions, and a band of
// rows of its picture as an SVG of its own (the loader takes whole files only).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the attribute `name` of a start tag stands: from the space before it to just past its
// closing quote, and its value.
struct SvgAttribute {
  std::size_t begin, end;
  std::string_view value;
};
// Nothing when the tag has no such attribute (a longer name ending in `name` is not it).
std::optional<SvgAttribute> findAttribute(std::string_view tag, std::string_view name);

// The art's own width over its height, from its root element's width and height (else its
// viewBox), as the loader reads them; 0 when neither can be read.
double svgAspect(const std::string& svg);

// The root element of an SVG with a viewBox in plain numbers: such art can be drawn a band of
// rows at a time, by narrowing its viewBox.
struct SvgRoot {
  std::size_t begin = 0, end = 0;  // the root's start tag, "<svg" up to its '>'
  double vbx = 0, vby = 0, vbw = 0, vbh = 0;
};
std::optional<SvgRoot> bandableRoot(const std::string& svg);

// `svg` as a w x rows picture: the band of rows [r0, r0 + rows) of its w x h picture, stretched
// to fill it exactly (the root's width, height, viewBox and preserveAspectRatio replaced).
std::string svgBand(const std::string& svg, const SvgRoot& root, int w, int h, int r0, int rows);

}  // namespace platform
