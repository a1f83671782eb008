// gravok-fuzz: many seeded random sessions, each in a child process of its own so that a
// crash or a hang is caught and named by its seed like a broken invariant. Every failing
// session is saved as a replay script. Prints sessions, inputs, virtual hours and failures.
//
// usage: gravok-fuzz [--sessions N] [--first-seed S] [--commands C] [--jobs J]
//                    [--timeout SECONDS] [--out DIR] [--replay SEED]

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "support/fuzz.h"

namespace {

struct Config {
  long sessions = 200;
  std::uint64_t firstSeed = 1;
  int commands = 300;
  int jobs = 0;
  int timeoutSeconds = 120;
  std::filesystem::path out = "fuzz-failures";
  long replaySeed = -1;
};

struct Running {
  std::uint64_t seed;
  int fd;  // the child's report: "inputs virtualMs levels ended\n"
  std::string report;
  std::chrono::steady_clock::time_point started;
};

[[noreturn]] void usage() {
  std::cerr << "usage: gravok-fuzz [--sessions N] [--first-seed S] [--commands C] [--jobs J] "
               "[--timeout SECONDS] [--out DIR] [--replay SEED]\n";
  std::exit(2);
}

Config parse(int argc, char** argv) {
  Config c;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) usage();
    std::string v = argv[++i];
    try {
      if (a == "--sessions")
        c.sessions = std::stol(v);
      else if (a == "--first-seed")
        c.firstSeed = std::stoull(v);
      else if (a == "--commands")
        c.commands = std::stoi(v);
      else if (a == "--jobs")
        c.jobs = std::stoi(v);
      else if (a == "--timeout")
        c.timeoutSeconds = std::stoi(v);
      else if (a == "--out")
        c.out = v;
      else if (a == "--replay")
        c.replaySeed = std::stol(v);
      else
        usage();
    } catch (const std::exception&) {
      usage();
    }
  }
  if (c.jobs <= 0) c.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return c;
}

// In the child: one session, its figures to `fd`; exit 0 when it kept every invariant, 3 when not.
[[noreturn]] void child(const Config& c, std::uint64_t seed, int fd) {
  auto s = testing_support::makeSession(seed, c.commands);
  auto out = testing_support::runSession(s);
  if (!out.ok()) testing_support::saveReplay(s, &out, c.out);
  std::string line = std::to_string(out.inputs) + " " + std::to_string(out.virtualMs) + " " +
                     std::to_string(out.levels) + " " + std::to_string(out.levelsEnded) + "\n";
  if (::write(fd, line.data(), line.size()) < 0) std::_Exit(4);
  ::close(fd);
  std::_Exit(out.ok() ? 0 : 3);
}

void saveFailure(const Config& c, std::uint64_t seed, const std::string& why) {
  auto s = testing_support::makeSession(seed, c.commands);
  testing_support::FuzzOutcome o;
  o.broken = {why};
  auto p = testing_support::saveReplay(s, &o, c.out);
  std::cout << "session " << seed << ": " << why << " (replay: " << p.string() << ")\n" << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  Config c = parse(argc, argv);
  if (c.replaySeed >= 0) {
    // The session of one seed, as a script on standard output.
    std::cout << testing_support::replayScript(
        testing_support::makeSession(static_cast<std::uint64_t>(c.replaySeed), c.commands));
    return 0;
  }
  std::map<pid_t, Running> running;
  long started = 0, done = 0, failures = 0, inputs = 0, levels = 0, ended = 0;
  long long virtualMs = 0;

  auto reap = [&](pid_t pid, int status) {
    Running r = std::move(running[pid]);
    running.erase(pid);
    char buf[256];
    for (ssize_t n; (n = ::read(r.fd, buf, sizeof buf)) > 0;)
      r.report.append(buf, static_cast<std::size_t>(n));
    ::close(r.fd);
    ++done;
    long in = 0, lv = 0, en = 0;
    long long vm = 0;
    if (std::sscanf(r.report.c_str(), "%ld %lld %ld %ld", &in, &vm, &lv, &en) == 4) {
      inputs += in;
      virtualMs += vm;
      levels += lv;
      ended += en;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    ++failures;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
      std::cout << "session " << r.seed << ": broke an invariant (replay: "
                << (c.out / ("fuzz-" + std::to_string(r.seed) + ".txt")).string() << ")\n";
    } else if (WIFSIGNALED(status)) {
      saveFailure(c, r.seed, "crashed (signal " + std::to_string(WTERMSIG(status)) + ")");
    } else {
      saveFailure(c, r.seed, "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")");
    }
  };

  while (done < c.sessions) {
    while (started < c.sessions && static_cast<int>(running.size()) < c.jobs) {
      int p[2];
      if (::pipe(p) != 0) return 1;
      std::uint64_t seed = c.firstSeed + static_cast<std::uint64_t>(started++);
      std::cout.flush();
      pid_t pid = ::fork();
      if (pid < 0) return 1;
      if (pid == 0) {
        ::close(p[0]);
        child(c, seed, p[1]);
      }
      ::close(p[1]);
      running[pid] = {seed, p[0], "", std::chrono::steady_clock::now()};
    }
    int status = 0;
    pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      reap(pid, status);
      continue;
    }
    // Nothing ended: look for sessions over their time, then sleep a little.
    auto now = std::chrono::steady_clock::now();
    for (auto& [cp, r] : running) {
      if (now - r.started > std::chrono::seconds(c.timeoutSeconds)) {
        ::kill(cp, SIGKILL);
        ::waitpid(cp, &status, 0);
        Running copy = r;
        running.erase(cp);
        ::close(copy.fd);
        ++done;
        ++failures;
        saveFailure(c, copy.seed, "hung (no end within " + std::to_string(c.timeoutSeconds) + " s)");
        break;
      }
    }
    ::poll(nullptr, 0, 5);
  }
  std::printf("sessions %ld, inputs %ld, virtual hours %.1f, levels %ld (%ld ended), failures %ld\n", done,
              inputs, static_cast<double>(virtualMs) / 3.6e6, levels, ended, failures);
  return failures == 0 ? 0 : 1;
}
