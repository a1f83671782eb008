// gravok: a maze game of bricks, bombs and a castle door.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/app.h"
#include "app/launch_options.h"
#include "platform/posix/documents_folder.h"
#include "platform/posix/posix_files.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/window.h"
#include "runtime/driver.h"
#include "runtime/event_log.h"
#include "runtime/runtime.h"
#include "runtime/text_io.h"

namespace {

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
    "  --record FILE       write every input with its time to FILE, as a script that\n"
    "                      --headless --script FILE plays back exactly\n"
    "  --check-frames DIR  (for tests) with a script: waits run on the virtual clock\n"
    "                      and every frame the window shows is checked against the\n"
    "                      same state drawn afresh; frames that differ go to DIR\n"
    "  --help              this text\n"
    "  --version           the version\n";

struct Args {
  rt::Options options;
  std::optional<std::string> script;
  std::optional<std::string> record;
  std::optional<std::string> checkFrames;
  std::set<std::string> given;  // options set on the command line
};

// A recorded script starts with "#!gravok" and the options the run had; they apply unless
// the command line sets them too. Only options that shape the run are taken from a file.
constexpr const char* kHeader = "#!gravok";
const std::set<std::string> kHeaderOptions = {"--seed", "--permission", "--ads", "--banner-unit"};

std::vector<std::string> headerOptions(const std::string& script) {
  std::vector<std::string> words;
  rt::File in(std::fopen(script.c_str(), "r"));
  std::string first;
  if (!in || !rt::readLine(in.get(), first) || first.rfind(kHeader, 0) != 0) return words;
  const std::string_view rest = std::string_view(first).substr(std::string_view(kHeader).size());
  for (std::size_t at = 0; (at = rest.find_first_not_of(" \t\r\v\f", at)) != std::string_view::npos;) {
    const std::size_t end = std::min(rest.find_first_of(" \t\r\v\f", at), rest.size());
    words.emplace_back(rest.substr(at, end - at));
    at = end;
  }
  return words;
}

[[noreturn]] void usageError(const std::string& what) {
  std::fprintf(stderr, "gravok: %s (see --help)\n", what.c_str());
  std::exit(2);
}

// Standard output for the driver's answers, each passed on as it is written.
void toStdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void parseOptions(Args& a, const std::vector<std::string>& argv, bool fromHeader) {
  const int argc = static_cast<int>(argv.size());
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[static_cast<std::size_t>(i)];
    if (fromHeader && (!kHeaderOptions.count(arg) || a.given.count(arg))) {
      ++i;  // not taken from a file, or the command line said otherwise: skip it and its value
      continue;
    }
    if (!fromHeader) a.given.insert(arg);
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usageError(arg + " needs a value");
      return argv[static_cast<std::size_t>(++i)];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (arg == "--version") {
      std::printf("gravok %s\n", GRAVOK_VERSION);
      std::exit(0);
    } else if (arg == "--headless") {
      a.options.headless = true;
    } else if (arg == "--script") {
      a.script = value();
    } else if (arg == "--seed") {
      try {
        a.options.seed = std::stoull(value());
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
    } else if (arg == "--record") {
      a.record = value();
    } else if (arg == "--check-frames") {
      a.checkFrames = value();
    } else {
      usageError("unknown option " + arg);
    }
  }
}

Args parse(int argc, char** argv) {
  Args a;
  a.options = game::launchOptions(platform::desktopDocuments());
  parseOptions(a, std::vector<std::string>(argv + 1, argv + argc), false);
  if (a.script && *a.script != "-") parseOptions(a, headerOptions(*a.script), true);
  return a;
}

std::string recordHeader(const Args& a, rt::Runtime& runtime) {
  const rt::Options& o = a.options;
  std::string h = std::string(kHeader) + " --seed " + std::to_string(o.seed) + " --permission " +
                  rt::permissionWord(o.permission) + " --ads " +
                  (o.adsSupported ? "supported" : "unsupported");
  if (o.bannerUnit.find_first_of(" \t") == std::string::npos) h += " --banner-unit " + o.bannerUnit;
  h += std::string("\n# A game of gravok ") + GRAVOK_VERSION +
       ", recorded input by input on the virtual clock.\n" +
       "# Play it back: gravok --headless --script THIS_FILE (the options above come with it).\n";
  // The replay reads whatever documents folder it is given; it repeats this run only if that
  // folder holds the same progress.
  std::optional<std::string> progress = runtime.files().read("gravok/level.txt", 16);
  std::string shown = progress ? progress->substr(0, 16) : "";
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  h += "# Progress file at the start: " + (progress ? "\"" + shown + "\"" : std::string("none")) + "\n";
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  Args args = parse(argc, argv);
  try {
    rt::AssetLibrary assets(rt::AssetLibrary::locate(argv[0]));
    std::unique_ptr<rt::AudioBackend> audio;
    platform::SdlAudio* sound = nullptr;
    if (args.options.headless) {
      audio = std::make_unique<rt::NullAudio>();
    } else {
      // Opened once the window shows its first frame, which then comes about 10 ms sooner;
      // what is played before then waits for it.
      auto sdl = std::make_unique<platform::SdlAudio>(assets, platform::SdlAudio::Feeding::Thread,
                                                      platform::SdlAudio::Opening::Later);
      sound = sdl.get();
      audio = std::move(sdl);
    }
    platform::PosixFiles files;
    rt::Runtime runtime(assets, args.options, *audio, files);
    auto shot = [&](const std::string& file, std::string& err) {
      return platform::screenshot(runtime, assets, file, err);
    };

    rt::File scriptFile;
    std::FILE* script = nullptr;
    if (args.script) {
      if (*args.script == "-") {
        script = stdin;
      } else {
        scriptFile.reset(std::fopen(args.script->c_str(), "r"));
        if (!scriptFile) {
          std::fprintf(stderr, "gravok: cannot read script %s\n", args.script->c_str());
          return 2;
        }
        script = scriptFile.get();
      }
    }

    // Attached before the root exists, so that not one input or millisecond is missed.
    rt::File recordFile;
    std::optional<rt::Recorder> recorder;
    if (args.record) {
      recordFile.reset(std::fopen(args.record->c_str(), "w"));
      if (!recordFile) {
        std::fprintf(stderr, "gravok: cannot write %s\n", args.record->c_str());
        return 2;
      }
      // Each line flushed as it comes: a run that crashes still leaves its inputs behind.
      recorder.emplace(
          runtime,
          [f = recordFile.get()](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fflush(f);
          },
          recordHeader(args, runtime));
    }

    runtime.setRoot(game::createMain(runtime));
    rt::Driver driver(runtime, toStdout, shot);

    if (args.options.headless) {
      if (script) driver.run([script](std::string& line) { return rt::readLine(script, line); });
      if (recorder) recorder->finish();
      return 0;
    }
    platform::WindowConfig cfg;
    cfg.script = script;
    if (!script) runtime.log().keep(false);  // only the driver ever reads it
    if (args.checkFrames) {
      if (!script) usageError("--check-frames needs a --script");
      cfg.checkFrames = *args.checkFrames;
    }
    cfg.onScriptLine = [&](const std::string& line, int lineNo) {
      rt::Driver::Step s = driver.execute(line, lineNo);
      return platform::ScriptStep{static_cast<platform::ScriptStep::Kind>(s.kind), s.wait};
    };
    cfg.onExit = [&] {
      if (script) driver.finish();
    };
    cfg.started = [sound] { sound->start(); };
    int status = platform::runWindow(runtime, assets, cfg);
    if (recorder) recorder->finish();
    if (script) {
      // The script's reader may still be blocked on a pipe that never closes: end the process
      // here, while the file it reads is still open, rather than close it under the reader.
      std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
      // quick_exit skips the leak check that a normal exit runs: run it here.
      __lsan_do_leak_check();
#endif
      std::quick_exit(status);
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gravok: %s\n", e.what());
    return 1;
  }
}
