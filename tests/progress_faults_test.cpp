// The progress file under every fault a user's disk can show: what is read, and what a win
// then leaves in the file. A count that was saved is never lost: a win that cannot tell what
// the file holds leaves it alone, and a write killed at any moment leaves the old or the new
// count, never anything else.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "app/progress.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

struct Store {
  explicit Store(const std::string& tag)
      : docs(testing_support::freshDir(tag)), log(clock), files(docs, log, storage) {
    fs::create_directories(folder());
  }
  fs::path folder() const { return docs / "gravok"; }
  fs::path file() const { return folder() / "level.txt"; }
  void put(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
  // The file's bytes; nothing when it is not a readable regular file.
  std::optional<std::string> held() const {
    std::error_code ec;
    if (!fs::is_regular_file(file(), ec)) return std::nullopt;
    std::ifstream in(file(), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int writes() {
    int n = 0;
    for (const auto& e : log.take()) n += e["kind"] == "file";
    return n;
  }
  int unlocked() { return game::unlockedPoints(game::readProgress(files)); }

  fs::path docs;
  rt::Ms clock = 0;
  rt::EventLog log;
  platform::PosixFiles storage;
  rt::Files files;
};

const std::string kBom = "\xEF\xBB\xBF";

TEST(ProgressFaults, WhatEachStoredTextUnlocksAndWhatAWinLeaves) {
  struct Case {
    const char* label;
    std::optional<std::string> text;  // nothing: a folder stands in the file's place
    int unlocked;
    std::optional<std::string> afterWin3, afterWin6;  // the file after winning unlock 3, then 6
  };
  const std::string digits30(30, '8');
  const std::string binary("\x00\xFF\x13\x80\n", 5);
  const std::string nuls = "5" + std::string(4000, '\0');
  const Case cases[] = {
      {"empty", "", 1, "3", "6"},
      {"letters", "abc", 1, "3", "6"},
      {"zero", "0", 1, "3", "6"},
      {"negative", "-3", 1, "3", "6"},
      // Counts above nine unlock everything and are kept: they were written by someone.
      {"ten", "10", 9, "10", "10"},
      {"30 digits", digits30, 9, digits30, digits30},
      // A five read through its spacing is still five: a lower win keeps the file untouched.
      {"spaces", " 5 ", 5, " 5 ", "6"},
      {"line end", "5\n", 5, "5\n", "6"},
      {"byte-order mark", kBom + "5", 5, kBom + "5", "6"},
      // What a file system may leave after a crash: the text, then a block of NUL bytes.
      {"NUL bytes after", nuls, 5, nuls, "6"},
      {"NUL bytes and spaces after", std::string("5\0\0\n \0", 6), 5, std::string("5\0\0\n \0", 6), "6"},
      {"NUL bytes before",
       std::string("\0\0"
                   "5",
                   3),
       1, "3", "6"},
      {"binary", binary, 1, "3", "6"},
      // A count is a few digits: past the most the reader takes, no text is a count.
      {"longer than is read", std::string("5") + std::string(game::kProgressReadLimit, ' '), 1, "3", "6"},
      {"folder in its place", std::nullopt, 1, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Store s("faults");
    if (c.text)
      s.put(*c.text);
    else
      fs::create_directories(s.file());
    EXPECT_EQ(s.unlocked(), c.unlocked);
    EXPECT_LE(game::readProgress(s.files).size(), game::kProgressReadLimit + 1);
    EXPECT_EQ(s.writes(), 0) << "reading rewrote a file that was there";
    for (auto [unlock, expect] : {std::pair{3, c.afterWin3}, std::pair{6, c.afterWin6}}) {
      game::writeProgress(s.files, unlock);
      EXPECT_EQ(s.held(), expect) << "after a win unlocking " << unlock;
      EXPECT_EQ(s.writes(), expect == std::to_string(unlock) ? 1 : 0);
    }
    if (!c.text) {
      EXPECT_TRUE(fs::is_directory(s.file()));
    }
    // Nothing is left beside the file, whatever happened.
    EXPECT_FALSE(fs::exists(s.folder() / "level.txt.tmp"));
  }
}

// A file far larger than any count: read as a small prefix, in no time, and replaced by a win.
TEST(ProgressFaults, AFileOfAGibibyteIsReadAsItsFirstBytesOnly) {
  Store s("huge");
  s.put("5");
  // Sparse: a gibibyte long on any file system, and nothing written to the disk.
  ASSERT_EQ(::truncate(s.file().c_str(), off_t{1} << 30), 0);
  const std::string text = game::readProgress(s.files);
  EXPECT_EQ(text.size(), game::kProgressReadLimit + 1);
  EXPECT_EQ(game::unlockedPoints(text), 1);
  EXPECT_TRUE(game::writeProgress(s.files, 3));
  EXPECT_EQ(s.held(), "3");
}

// Whatever stands at the staging file's name, the win writes only a new file of its own, and
// nothing outside the progress file changes. Where it cannot, the failure is told with its reason.
TEST(ProgressFaults, WhatStandsAtTheStagingFileNeverGetsWritten) {
  struct Case {
    const char* label;
    void (*plant)(const fs::path& staged, const fs::path& victim);
    bool saved;  // the win's count reached the file
  };
  const Case cases[] = {
      {"a link to another file",
       [](const fs::path& staged, const fs::path& victim) { fs::create_symlink(victim, staged); }, true},
      {"a link to nowhere",
       [](const fs::path& staged, const fs::path& victim) {
         fs::create_symlink(victim.string() + ".none", staged);
       },
       true},
      {"a file left by a crash",
       [](const fs::path& staged, const fs::path&) { std::ofstream(staged) << "8"; }, true},
      {"a FIFO",
       [](const fs::path& staged, const fs::path&) { ASSERT_EQ(::mkfifo(staged.c_str(), 0644), 0); }, true},
      {"a folder", [](const fs::path& staged, const fs::path&) { fs::create_directories(staged / "inside"); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Store s("staging");
    s.put("1");
    const fs::path victim = s.docs / "victim.txt";
    std::ofstream(victim) << "not a save";
    const fs::path staged = s.folder() / "level.txt.tmp";
    c.plant(staged, victim);
    std::string why;
    EXPECT_EQ(game::writeProgress(s.files, 3, &why), c.saved);
    EXPECT_EQ(s.held(), c.saved ? "3" : "1");
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not a save");
    EXPECT_FALSE(fs::exists(s.docs / "victim.txt.none"));
    EXPECT_FALSE(fs::is_symlink(s.file()));
    const nlohmann::json events = s.log.take();
    ASSERT_EQ(events.size(), 1u);
    if (c.saved) {
      EXPECT_EQ(events[0]["action"], "write");
      EXPECT_FALSE(fs::exists(fs::symlink_status(staged)));
      struct stat st {};
      ASSERT_EQ(::stat(s.file().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 077, 0u) << "the saved file is readable by others";
    } else {
      EXPECT_EQ(events[0]["action"], "write-failed");
      EXPECT_EQ(events[0]["path"], game::kProgressPath);
      EXPECT_EQ(events[0]["reason"], why);
      EXPECT_NE(why.find("staging file"), std::string::npos) << why;
      EXPECT_TRUE(fs::exists(staged / "inside"));
    }
  }
}

int failedParts() {
  const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int n = 0;
  for (int k = 0; k < r->total_part_count(); ++k) n += r->GetTestPartResult(k).failed();
  return n;
}

// Runs `body` as an unprivileged user: permissions do not bind root, who runs the tests in
// CI. Returns false when the user cannot be switched (the case is then skipped).
template <class Body>
bool unprivileged(const fs::path& folder, Body body) {
  if (::geteuid() != 0) {
    body();
    return true;
  }
  constexpr uid_t kNobody = 65534;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (::chown(e.path().c_str(), kNobody, kNobody) != 0) return false;
  if (::chown(folder.c_str(), kNobody, kNobody) != 0) return false;
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    // Failures of earlier cases came along with the fork: count only this body's.
    const int before = failedParts();
    body();
    std::fflush(nullptr);
    ::_exit(failedParts() > before ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
  return true;
}

TEST(ProgressFaults, PermissionsThatForbidReadingOrWriting) {
  struct Case {
    const char* label;
    std::optional<std::string> text;  // the file before, if any
    mode_t fileMode, folderMode;
    int unlocked;                     // what the game sees
    std::optional<std::string> kept;  // the file after a win unlocking 6 (read back as root)
    int readFailures, winFailures;    // failed writes reported by the reader, and by the win
  };
  const Case cases[] = {
      // It cannot be read, so it may hold more than the win: it is left alone.
      {"unreadable file", "7", 0000, 0755, 1, "7", 0, 0},
      {"read-only folder", "5", 0644, 0555, 5, "5", 0, 1},
      {"read-only folder, no file yet", std::nullopt, 0644, 0555, 1, std::nullopt, 1, 1},
      {"folder that cannot be entered", "5", 0644, 0000, 1, "5", 1, 1},
  };
  bool ran = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Store s("perm");
    if (c.text) {
      s.put(*c.text);
      fs::permissions(s.file(), static_cast<fs::perms>(c.fileMode));
    }
    fs::permissions(s.folder(), static_cast<fs::perms>(c.folderMode));
    ran = unprivileged(s.docs,
                       [&] {
                         rt::Ms clock = 0;
                         rt::EventLog log(clock);
                         rt::Files files(s.docs, log, s.storage);
                         // Only failures are reported: no write can have happened.
                         auto failures = [&] {
                           int n = 0;
                           for (const auto& e : log.take()) {
                             EXPECT_EQ(e["action"], "write-failed") << e.dump();
                             n += e["action"] == "write-failed";
                           }
                           return n;
                         };
                         EXPECT_EQ(game::unlockedPoints(game::readProgress(files)), c.unlocked);
                         EXPECT_EQ(failures(), c.readFailures);
                         EXPECT_EQ(game::writeProgress(files, 6), c.winFailures == 0);
                         EXPECT_EQ(failures(), c.winFailures);
                       }) &&
          ran;
    fs::permissions(s.folder(), fs::perms::owner_all);
    if (c.text) fs::permissions(s.file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(s.held(), c.kept);
    EXPECT_FALSE(fs::exists(s.folder() / "level.txt.tmp"));
  }
  if (!ran) GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
}

TEST(ProgressFaults, AWriteKilledAtAnyMomentLeavesTheOldOrTheNewCount) {
  Store s("kill");
  s.put("1");
  // Shared with the writer: the number of the write under way and of the last one finished.
  auto* shared = static_cast<std::atomic<long>*>(::mmap(
      nullptr, 2 * sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  auto count = [](long k) { return std::to_string(1 + k % 9); };
  std::mt19937 rng(7);
  int killedMidWrite = 0;
  for (int round = 0; round < 60; ++round) {
    new (&shared[0]) std::atomic<long>(0);
    new (&shared[1]) std::atomic<long>(0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Repeated wins, each a durable write of the next count (1 to 9 and round again).
      for (long k = 1;; ++k) {
        shared[0].store(k);
        s.files.writeDurably(game::kProgressPath, count(k));
        shared[1].store(k);
      }
    }
    // Let it write for a random moment, then kill it.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const long started = shared[0].load(), finished = shared[1].load();
    killedMidWrite += started != finished;
    std::optional<std::string> held = s.held();
    ASSERT_TRUE(held) << "round " << round;
    // Before the first write the file still holds the "1" it started with.
    const std::string old = finished == 0 ? "1" : count(finished);
    EXPECT_TRUE(*held == old || *held == count(started))
        << "round " << round << ": holds \"" << *held << "\", writes " << finished << " done and " << started
        << " begun";
    // The game reads it and goes on writing, a staged file left by the kill notwithstanding.
    EXPECT_GE(s.unlocked(), 1);
    s.put("1");
  }
  ::munmap(shared, 2 * sizeof(std::atomic<long>));
  // Most kills land inside a write: the writer does little else.
  EXPECT_GT(killedMidWrite, 0);
  game::writeProgress(s.files, 4);
  EXPECT_EQ(s.held(), "4");
}

}  // namespace
