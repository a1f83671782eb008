// gravok in the browser: the same runtime and game as the desktop program, in the page's
// canvas. The documents folder is loaded from the browser's storage before the game starts,
// because the game reads its progress from it at once.

#include <emscripten.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/launch_options.h"
#include "platform/posix/posix_files.h"
#include "platform/sdl/audio.h"
#include "platform/web/document_sync.h"
#include "platform/web/web_window.h"
#include "runtime/driver.h"
#include "runtime/event_log.h"
#include "runtime/runtime.h"

// The page's side (web/library.js).
extern "C" {
void gravok_web_mount_documents(const char* path);
void gravok_web_sync_documents(const char* path);
void gravok_web_exited();
void gravok_web_screen(int awayFromTitle);
}

namespace {

constexpr const char* kAssets = "/assets";  // where the page's preloaded data puts them
constexpr const char* kDocuments = "/documents";

struct Game {
  std::optional<rt::AssetLibrary> assets;
  std::unique_ptr<platform::SdlAudio> audio;
  platform::web::DocumentSync sync{[] { gravok_web_sync_documents(kDocuments); }};
  // The in-memory folder that emscripten serves through POSIX calls; each write then copied
  // to the browser's storage.
  platform::PosixFiles memory;
  platform::web::SyncedFiles files{memory, sync};
  std::unique_ptr<rt::Runtime> runtime;
  std::string answer;  // the text last handed to the page: it reads it before the next call
  int away = -1;       // whether the page last heard of a screen other than the title
};

Game& session() {
  static Game g;
  return g;
}

void start() {
  Game& g = session();
  g.assets.emplace(kAssets);
  // No threads in the page: the long sounds are read ahead at each of its frames.
  g.audio = std::make_unique<platform::SdlAudio>(*g.assets, platform::SdlAudio::Feeding::ByCaller);
  g.runtime = std::make_unique<rt::Runtime>(*g.assets, game::launchOptions(kDocuments), *g.audio, g.files);
  // Nothing reads the log until the page's automation asks for it: a long session must not
  // grow it without bound.
  g.runtime->log().keep(false);
  g.runtime->setRoot(game::createMain(*g.runtime));
  platform::web::WebWindowConfig cfg;
  cfg.afterStep = [] {
    Game& s = session();
    s.audio->feed();
    // The page keeps a history entry while a screen other than the title is open, for the
    // browser's Back to take.
    const int away = s.runtime->root() != nullptr && game::awayFromTitle(*s.runtime->root()) ? 1 : 0;
    if (away != s.away) gravok_web_screen(s.away = away);
  };
  cfg.onExit = [] { gravok_web_exited(); };
  platform::web::startWindow(*g.runtime, *g.assets, std::move(cfg));
}

}  // namespace

extern "C" {

// The documents folder has been read from the browser's storage (or could not be: the game
// then starts with an empty one, as on a first visit).
EMSCRIPTEN_KEEPALIVE void gravok_web_documents_loaded(int ok) {
  if (!ok) std::cerr << "gravok: the saved documents could not be read\n";
  try {
    start();
  } catch (const std::exception& e) {
    std::cerr << "gravok: " << e.what() << "\n";
  }
}

EMSCRIPTEN_KEEPALIVE void gravok_web_documents_synced(int ok) {
  if (!ok) std::cerr << "gravok: the documents could not be saved\n";
  session().sync.finished(ok != 0);
}

EMSCRIPTEN_KEEPALIVE int gravok_web_started() {
  return session().runtime ? 1 : 0;
}

// No save is pending or running: the browser's storage holds every write so far.
EMSCRIPTEN_KEEPALIVE int gravok_web_storage_idle() {
  return session().sync.idle() ? 1 : 0;
}

// The browser's Back was pressed while a screen other than the title was open.
EMSCRIPTEN_KEEPALIVE void gravok_web_back() {
  platform::web::pressBack();
  session().away = -1;  // the page has taken its history entry: told again, it makes another
}

// Samples the game has mixed so far (a double: a JavaScript number holds it exactly).
EMSCRIPTEN_KEEPALIVE double gravok_web_mixed() {
  Game& g = session();
  return g.audio ? static_cast<double>(g.audio->mixed()) : 0;
}

// The automation driver's `dump` of PATH: the node as JSON text, or "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* gravok_web_dump(const char* path) {
  Game& g = session();
  g.answer.clear();
  if (!g.runtime) return g.answer.c_str();
  rt::Driver driver(*g.runtime, std::cout, {});
  if (rt::DisplayObject* o = driver.find(path)) {
    std::string tree;
    rt::Driver::writeTree(*o, tree);
    g.answer = rt::Driver::withTree({{"t", g.runtime->now()}, {"path", path}}, tree);
  }
  return g.answer.c_str();
}

// The automation driver's `log`: the events since the last call, as JSON text. The log is
// kept from the first call on, so that call answers none.
EMSCRIPTEN_KEEPALIVE const char* gravok_web_log() {
  Game& g = session();
  nlohmann::json events = nlohmann::json::array();
  if (g.runtime) {
    g.runtime->log().keep(true);
    events = g.runtime->log().take();
  }
  nlohmann::json j = {{"t", g.runtime ? g.runtime->now() : 0}, {"events", std::move(events)}};
  g.answer = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return g.answer.c_str();
}

}  // extern "C"

int main() {
  gravok_web_mount_documents(kDocuments);
  return 0;
}
