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
      : docs(testing_support::freshDir(tag)), log(clock), files(docs, log) {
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
      {"binary", binary, 1, "3", "6"},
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
  };
  const Case cases[] = {
      // It cannot be read, so it may hold more than the win: it is left alone.
      {"unreadable file", "7", 0000, 0755, 1, "7"},
      {"read-only folder", "5", 0644, 0555, 5, "5"},
      {"read-only folder, no file yet", std::nullopt, 0644, 0555, 1, std::nullopt},
      {"folder that cannot be entered", "5", 0644, 0000, 1, "5"},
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
                         rt::Files files(s.docs, log);
                         EXPECT_EQ(game::unlockedPoints(game::readProgress(files)), c.unlocked);
                         game::writeProgress(files, 6);
                         EXPECT_EQ(log.take().size(), 0u) << "a write was reported that cannot have happened";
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
