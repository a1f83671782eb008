// Renders SVG art through the same loader the game uses, so what it shows is what the game draws.
//
//   svgpreview IN.svg OUT.png [W H]       one file at W x H (default: its own size)
//   svgpreview --sheet OUT.png W H SCALE  a contact sheet W x H design px, read from stdin:
//        lines "FILE.svg X Y W H [ALPHA]", and "bg #rrggbb" for the backdrop (default grey)
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

SDL_Surface* loadSvg(const std::string& file, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

int single(const std::string& in, const std::string& out, int w, int h) {
  SDL_Surface* s = loadSvg(in, w, h);
  if (!s) {
    std::fprintf(stderr, "cannot load %s: %s\n", in.c_str(), SDL_GetError());
    return 1;
  }
  int rc = IMG_SavePNG(s, out.c_str()) == 0 ? 0 : 1;
  SDL_FreeSurface(s);
  return rc;
}

int sheet(const std::string& out, int w, int h, double scale) {
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(w * scale), static_cast<int>(h * scale), 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 0x80, 0x80, 0x80));
  std::string line;
  int failures = 0;
  while (std::getline(std::cin, line)) {
    std::istringstream ls(line);
    std::string file;
    if (!(ls >> file) || file[0] == '#') continue;
    if (file == "bg") {
      std::string hex;
      ls >> hex;
      unsigned long v = std::strtoul(hex.c_str() + 1, nullptr, 16);
      SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, (v >> 16) & 255, (v >> 8) & 255, v & 255));
      continue;
    }
    double x = 0, y = 0, iw = 0, ih = 0, alpha = 1;
    ls >> x >> y >> iw >> ih;
    if (!(ls >> alpha)) alpha = 1;
    SDL_Surface* s = loadSvg(file, static_cast<int>(iw * scale + 0.5), static_cast<int>(ih * scale + 0.5));
    if (!s) {
      std::fprintf(stderr, "cannot load %s: %s\n", file.c_str(), SDL_GetError());
      ++failures;
      continue;
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(s, static_cast<Uint8>(alpha * 255));
    SDL_Rect r{static_cast<int>(x * scale), static_cast<int>(y * scale), s->w, s->h};
    SDL_BlitSurface(s, nullptr, dst, &r);
    SDL_FreeSurface(s);
  }
  int rc = IMG_SavePNG(dst, out.c_str()) == 0 ? failures != 0 : 1;
  SDL_FreeSurface(dst);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && std::string(argv[1]) == "--sheet")
    return sheet(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]));
  if (argc == 3 || argc == 5)
    return single(argv[1], argv[2], argc == 5 ? std::atoi(argv[3]) : 0, argc == 5 ? std::atoi(argv[4]) : 0);
  std::fprintf(stderr,
               "usage: svgpreview IN.svg OUT.png [W H]\n"
               "       svgpreview --sheet OUT.png W H SCALE < list   (lines: FILE.svg X Y W H [ALPHA])\n");
  return 2;
}
