// The performance baseline: a bare SDL2 program of the game's kind written the simple way, and
// nothing of the game itself. Its static board (an 800 x 500 stage of 280 textured 50 px
// tiles, a ground layer and a cell layer) is drawn once into one texture the size of the
// window, made again only when that size changes.
//
//   --mode animate  ten sprites move and a HUD line is made again every second; every frame
//                   is drawn and presented the plain way: a vsync renderer plus a clock.
//   --mode idle     draws once, then sleeps in SDL_WaitEvent; draws again only for an event
//                   that changes the picture.
//
// In both modes an arrow key moves the figure sprite one tile and that frame is presented at
// once, for the input latency. A program that waits for events and caches what stands still
// is the strongest simple one; the game is measured against it.
//
// usage: baseline [--size WxH] [--assets DIR] [--mode animate|idle] [--hint NAME=VALUE]...
//                 [--seconds S]
// --hint sets an SDL hint before the renderer exists (the bench gives it the game's choices).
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

// An art file rasterised once at the size a simple program would pick: its design size.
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

// The renderer the game's window asks for, in the same order.
SDL_Renderer* createRenderer(SDL_Window* window) {
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                          SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries)
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) return r;
  fail("renderer");
}

struct Scene {
  SDL_Renderer* r = nullptr;
  SDL_Texture* ground = nullptr;
  SDL_Texture* cells[3] = {};
  std::vector<SDL_Texture*> sprites;
  SDL_Texture* figure = nullptr;
  TTF_Font* font = nullptr;

  SDL_Texture* board = nullptr;  // the static board at the output's size
  int boardW = 0, boardH = 0;
  SDL_Texture* hud = nullptr;
  int hudW = 0, hudH = 0;
  int figureCol = 1, figureRow = 1, figureStep = 1;

  // The board texture, made again when the output's size changed.
  void ensureBoard(int w, int h) {
    if (board != nullptr && w == boardW && h == boardH) return;
    if (board != nullptr) SDL_DestroyTexture(board);
    board = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (board == nullptr || SDL_SetRenderTarget(r, board) != 0) fail("board texture");
    boardW = w;
    boardH = h;
    SDL_RenderSetScale(r, static_cast<float>(w) / kDesignW, static_cast<float>(h) / kDesignH);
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
    SDL_SetRenderTarget(r, nullptr);
  }

  void setHud(int second) {
    char line[32];
    std::snprintf(line, sizeof line, "%02d:%02d", second / 60, second % 60);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line, SDL_Color{255, 226, 140, 255});
    if (s == nullptr) fail("text");
    if (hud != nullptr) SDL_DestroyTexture(hud);
    hud = SDL_CreateTextureFromSurface(r, s);
    hudW = s->w;
    hudH = s->h;
    SDL_FreeSurface(s);
  }

  // Along the second row and back, a tile a key.
  void stepFigure() {
    if (figureCol + figureStep < 1 || figureCol + figureStep > kCols - 2) figureStep = -figureStep;
    figureCol += figureStep;
  }

  void draw(int frame, bool moving) {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(r, &pw, &ph);
    ensureBoard(pw, ph);
    SDL_RenderSetScale(r, 1, 1);
    SDL_RenderCopy(r, board, nullptr, nullptr);
    SDL_RenderSetScale(r, static_cast<float>(pw) / kDesignW, static_cast<float>(ph) / kDesignH);
    for (int i = 0; i < kSprites; ++i) {
      const double t = (moving ? frame / 60.0 : 0) + i;
      SDL_Rect s{static_cast<int>(350 + 300 * std::sin(t * 0.7 + i)),
                 static_cast<int>(225 + 200 * std::cos(t * 0.5 + i)), kTile, kTile};
      SDL_RenderCopy(r, sprites[static_cast<std::size_t>(i)], nullptr, &s);
    }
    SDL_Rect f{kTile * figureCol, kTile * figureRow, kTile, kTile};
    SDL_RenderCopy(r, figure, nullptr, &f);
    SDL_Rect h{700 + (99 - hudW) / 2, 2, hudW, hudH};
    SDL_RenderCopy(r, hud, nullptr, &h);
    SDL_RenderPresent(r);
  }
};

bool isArrow(SDL_Keycode k) {
  return k == SDLK_LEFT || k == SDLK_RIGHT || k == SDLK_UP || k == SDLK_DOWN;
}

}  // namespace

int main(int argc, char** argv) {
  int w = kDesignW, h = kDesignH;
  double seconds = 0;
  bool animate = true;
  std::string assets = "assets";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) {
      std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    } else if (std::strcmp(argv[i], "--assets") == 0) {
      assets = argv[i + 1];
    } else if (std::strcmp(argv[i], "--seconds") == 0) {
      seconds = std::atof(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--mode") == 0) {
      animate = std::strcmp(argv[i + 1], "idle") != 0;
    } else if (std::strcmp(argv[i], "--hint") == 0) {
      const std::string kv = argv[i + 1];
      const auto eq = kv.find('=');
      if (eq != std::string::npos) SDL_SetHint(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str());
    }
  }

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) fail("init");
  if (TTF_Init() != 0) fail("ttf");
  SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) fail("window");
  Scene scene;
  scene.r = createRenderer(window);

  scene.ground = art(scene.r, assets, "brick_grass", kTile);
  const char* cellArt[] = {"brick_grass", "brick_wall", "brick_crate"};
  for (int i = 0; i < 3; ++i) scene.cells[i] = art(scene.r, assets, cellArt[i], kTile);
  const char* spriteArt[kSprites] = {"enemy_left_a", "enemyb_up_a", "enemyc_down_a", "enemy_right_a",
                                     "particle",     "bomb_1",      "key",           "pad_up",
                                     "pad_bomb",     "door_closed"};
  for (const char* name : spriteArt) scene.sprites.push_back(art(scene.r, assets, name, kTile));
  scene.figure = art(scene.r, assets, "player_down_a", kTile);
  scene.font = TTF_OpenFont((assets + "/fonts/LiberationSans-Bold.ttf").c_str(), 22);
  if (scene.font == nullptr) fail("font");
  scene.setHud(0);

  const Uint64 start = SDL_GetTicks64();
  auto over = [&] { return seconds > 0 && static_cast<double>(SDL_GetTicks64() - start) >= seconds * 1000; };

  if (!animate) {
    scene.draw(0, false);
    SDL_Event e;
    while (!over() && (seconds > 0 ? SDL_WaitEventTimeout(&e, 100) : SDL_WaitEvent(&e)) != 0) {
      bool dirty = false;
      do {
        if (e.type == SDL_QUIT) goto done;
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && isArrow(e.key.keysym.sym)) {
          scene.stepFigure();
          dirty = true;
        }
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
          dirty = true;
      } while (SDL_PollEvent(&e) != 0);
      if (dirty) scene.draw(0, false);
    }
    goto done;
  }

  {
    int lastSecond = 0;
    double nextFrame = static_cast<double>(start);
    for (int frame = 0; !over(); ++frame) {
      SDL_Event e;
      while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT) goto done;
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && isArrow(e.key.keysym.sym)) scene.stepFigure();
      }
      if (const int second = static_cast<int>((SDL_GetTicks64() - start) / 1000); second != lastSecond) {
        lastSecond = second;
        scene.setHud(second);
      }
      scene.draw(frame, true);
      // Vsync where the renderer has it; elsewhere the same pace by the clock.
      nextFrame += kFrameMs;
      const double after = static_cast<double>(SDL_GetTicks64());
      if (after < nextFrame)
        SDL_Delay(static_cast<Uint32>(nextFrame - after));
      else
        nextFrame = after;
    }
  }
done:
  SDL_Quit();
  return 0;
}
