// gravok: a maze game of bricks, bombs and a castle door.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/window.h"
#include "runtime/driver.h"
#include "runtime/runtime.h"

namespace {

// The banner unit used when none is configured: the ad network's documented test unit.
constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";

const char* kHelp =
    "usage: gravok [options]\n"
    "\n"
    "A maze game: walk the board, lay bombs, find the key, leave through the castle door.\n"
    "\n"
    "options:\n"
    "  --headless          no window, no sound device, virtual clock (for scripts)\n"
    "  --script FILE       read automation commands from FILE ('-' for standard input)\n"
    "  --seed N            seed of the game's random numbers (default: from the clock)\n"
    "  --documents DIR     the folder used as the documents folder\n"
    "  --permission S      storage permission at start: granted, denied or unknown\n"
    "  --ads S             banner service: supported or unsupported\n"
    "  --banner-unit ID    banner ad-unit identifier (also $GRAVOK_BANNER_UNIT)\n"
    "  --help              this text\n"
    "  --version           the version\n";

struct Args {
  rt::Options options;
  bool seeded = false;
  std::optional<std::string> script;
};

[[noreturn]] void usageError(const std::string& what) {
  std::cerr << "gravok: " << what << " (see --help)\n";
  std::exit(2);
}

Args parse(int argc, char** argv) {
  Args a;
  a.options.documents = rt::Files::desktopDocuments();
  if (const char* unit = std::getenv("GRAVOK_BANNER_UNIT"); unit && *unit)
    a.options.bannerUnit = unit;
  else
    a.options.bannerUnit = kTestBannerUnit;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "gravok " << GRAVOK_VERSION << "\n";
      std::exit(0);
    } else if (arg == "--headless") {
      a.options.headless = true;
    } else if (arg == "--script") {
      a.script = value();
    } else if (arg == "--seed") {
      try {
        a.options.seed = std::stoull(value());
        a.seeded = true;
      } catch (const std::exception&) {
        usageError("--seed needs a whole number");
      }
    } else if (arg == "--documents") {
      a.options.documents = value();
    } else if (arg == "--permission") {
      auto s = rt::parsePermission(value());
      if (!s) usageError("--permission takes granted, denied or unknown");
      a.options.permission = *s;
    } else if (arg == "--ads") {
      std::string v = value();
      if (v != "supported" && v != "unsupported") usageError("--ads takes supported or unsupported");
      a.options.adsSupported = v == "supported";
    } else if (arg == "--banner-unit") {
      a.options.bannerUnit = value();
    } else {
      usageError("unknown option " + arg);
    }
  }
  if (!a.seeded) a.options.seed = static_cast<std::uint64_t>(std::time(nullptr));
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  Args args = parse(argc, argv);
  try {
    rt::AssetLibrary assets(rt::AssetLibrary::locate(argv[0]));
    std::unique_ptr<rt::AudioBackend> audio;
    if (args.options.headless)
      audio = std::make_unique<rt::NullAudio>();
    else
      audio = std::make_unique<platform::SdlAudio>(assets);
    rt::Runtime runtime(assets, args.options, *audio);
    auto shot = [&](const std::string& file, std::string& err) {
      return platform::screenshot(runtime, assets, file, err);
    };

    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (args.script) {
      if (*args.script == "-") {
        script = &std::cin;
      } else {
        scriptFile.open(*args.script);
        if (!scriptFile) {
          std::cerr << "gravok: cannot read script " << *args.script << "\n";
          return 2;
        }
        script = &scriptFile;
      }
    }

    runtime.setRoot(game::createMain(runtime));
    rt::Driver driver(runtime, std::cout, shot);

    if (args.options.headless) {
      if (script) driver.run(*script);
      return 0;
    }
    platform::WindowConfig cfg;
    cfg.script = script;
    cfg.onScriptLine = [&](const std::string& line, int lineNo) {
      rt::Driver::Step s = driver.execute(line, lineNo);
      return platform::ScriptStep{static_cast<platform::ScriptStep::Kind>(s.kind), s.wait};
    };
    cfg.onExit = [&] {
      if (script) driver.finish();
    };
    return platform::runWindow(runtime, assets, cfg);
  } catch (const std::exception& e) {
    std::cerr << "gravok: " << e.what() << "\n";
    return 1;
  }
}
