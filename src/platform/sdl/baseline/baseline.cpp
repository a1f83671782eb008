// The performance baseline: a bare SDL2 program that draws what a naive renderer of the game's
// busiest scene would, and nothing of the game itself. An 800 x 500 stage of 280 textured
// 50 px tiles (a ground layer and a cell layer), 10 moving sprites and one text line made
// again once a second, all drawn every frame with vsync and stretched to the window. A game
// doing the same work cannot beat it; the game beats it by doing less.
//
// usage: baseline [--size WxH] [--assets DIR] [--seconds S]
// It runs until its window is closed, it gets SIGTERM or INT, or S seconds have passed.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kDesignW = 800, kDesignH = 500;
constexpr int kCols = 14, kRows = 10, kTile = 50;
constexpr int kSprites = 10;
constexpr double kFrameMs = 1000.0 / 60;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "baseline: %s: %s\n", what, SDL_GetError());
  std::exit(1);
}

// An art file rasterised once at the size a naive renderer would pick: its design size.
SDL_Texture* art(SDL_Renderer* r, const std::string& dir, const char* name, int size) {
  const std::string file = dir + "/art/" + name + ".svg";
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (rw == nullptr) fail(file.c_str());
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, size, size);
  SDL_RWclose(rw);
  if (s == nullptr) fail(file.c_str());
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (t == nullptr) fail("texture");
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int w = kDesignW, h = kDesignH;
  double seconds = 0;
  std::string assets = "assets";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0)
      std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    else if (std::strcmp(argv[i], "--assets") == 0)
      assets = argv[i + 1];
    else if (std::strcmp(argv[i], "--seconds") == 0)
      seconds = std::atof(argv[i + 1]);
  }

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) fail("init");
  if (TTF_Init() != 0) fail("ttf");
  SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE);
  if (window == nullptr) fail("window");
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (r == nullptr) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (r == nullptr) fail("renderer");
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) == 0) std::fprintf(stderr, "baseline: renderer %s\n", info.name);

  SDL_Texture* ground = art(r, assets, "brick_grass", kTile);
  SDL_Texture* cells[] = {art(r, assets, "brick_grass", kTile), art(r, assets, "brick_wall", kTile),
                          art(r, assets, "brick_crate", kTile)};
  const char* spriteArt[kSprites] = {"enemy_left_a", "enemyb_up_a",   "enemyc_down_a", "player_down_a",
                                     "particle",     "enemy_right_a", "bomb_1",        "key",
                                     "pad_up",       "pad_bomb"};
  std::vector<SDL_Texture*> sprites;
  for (const char* name : spriteArt) sprites.push_back(art(r, assets, name, kTile));
  TTF_Font* font = TTF_OpenFont((assets + "/fonts/LiberationSans-Bold.ttf").c_str(), 22);
  if (font == nullptr) fail("font");

  SDL_Texture* text = nullptr;
  int textW = 0, textH = 0;
  Uint64 lastSecond = ~Uint64{0};
  const Uint64 start = SDL_GetTicks64();
  double nextFrame = static_cast<double>(start);
  for (int frame = 0;; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
      if (e.type == SDL_QUIT) goto done;
    const Uint64 now = SDL_GetTicks64();
    if (seconds > 0 && static_cast<double>(now - start) >= seconds * 1000) break;

    // The HUD line, made again whenever its second changes.
    if (const Uint64 second = (now - start) / 1000; second != lastSecond) {
      lastSecond = second;
      char line[32];
      std::snprintf(line, sizeof line, "%02d:%02d", static_cast<int>(second / 60),
                    static_cast<int>(second % 60));
      SDL_Surface* s = TTF_RenderUTF8_Blended(font, line, SDL_Color{255, 226, 140, 255});
      if (text != nullptr) SDL_DestroyTexture(text);
      text = SDL_CreateTextureFromSurface(r, s);
      textW = s->w;
      textH = s->h;
      SDL_FreeSurface(s);
    }

    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(r, &pw, &ph);
    SDL_RenderSetScale(r, static_cast<float>(pw) / kDesignW, static_cast<float>(ph) / kDesignH);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        SDL_Rect g{kTile * col - (col + 1), kTile * row - (row + 1), kTile, kTile};
        SDL_RenderCopy(r, ground, nullptr, &g);
        const bool border = row == 0 || col == 0 || row == kRows - 1 || col == kCols - 1;
        SDL_Texture* cell =
            border || (row % 2 == 0 && col % 2 == 0) ? cells[1] : cells[(row * 7 + col * 3) % 3 == 0 ? 2 : 0];
        SDL_Rect c{kTile * col, kTile * row, kTile, kTile};
        SDL_RenderCopy(r, cell, nullptr, &c);
      }
    }
    for (int i = 0; i < kSprites; ++i) {
      const double t = frame / 60.0 + i;
      SDL_Rect s{static_cast<int>(350 + 300 * std::sin(t * 0.7 + i)),
                 static_cast<int>(225 + 200 * std::cos(t * 0.5 + i)), kTile, kTile};
      SDL_RenderCopy(r, sprites[static_cast<std::size_t>(i)], nullptr, &s);
    }
    SDL_Rect hud{700 + (99 - textW) / 2, 2, textW, textH};
    SDL_RenderCopy(r, text, nullptr, &hud);
    SDL_RenderPresent(r);

    // Vsync where the renderer has it; elsewhere the same pace by the clock.
    nextFrame += kFrameMs;
    const double after = static_cast<double>(SDL_GetTicks64());
    if (after < nextFrame)
      SDL_Delay(static_cast<Uint32>(nextFrame - after));
    else
      nextFrame = after;
  }
done:
  SDL_Quit();
  return 0;
}
