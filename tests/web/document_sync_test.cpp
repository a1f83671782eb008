// The browser build's saving rule, on the desktop: every write to the documents folder reaches
// the browser's storage, with at most one copy running at a time, whether or not anything keeps
// the event log.

#include "platform/web/document_sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/posix/posix_files.h"
#include "runtime/event_log.h"
#include "runtime/files.h"
#include "runtime/runtime.h"

namespace {

namespace fs = std::filesystem;

struct Saving : ::testing::Test {
  void SetUp() override {
    // As in the browser, where nothing reads the log unless the page's automation asks.
    log.keep(false);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The browser reports the copy in flight as done.
  void finish(bool ok = true) {
    ASSERT_EQ(running, 1) << "no copy was in flight";
    --running;
    sync.finished(ok);
  }

  rt::Ms clock = 0;
  rt::EventLog log{clock};
  fs::path dir =
      fs::temp_directory_path() / ("gravok-sync-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  int running = 0;  // copies in flight as the storage sees them
  int mostAtOnce = 0;
  platform::web::DocumentSync sync{[this] {
    ++running;
    mostAtOnce = std::max(mostAtOnce, running);
  }};
  platform::PosixFiles memory;
  platform::web::SyncedFiles synced{memory, sync};
  rt::Files files{dir, log, synced};
};

TEST_F(Saving, WhatStartsACopy) {
  // In the way of any write under it.
  std::ofstream(dir / "block") << "x";
  struct Case {
    const char* label;
    std::function<void(rt::Files&)> act;
    bool copies;
  };
  const Case cases[] = {
      {"read", [](rt::Files& f) { f.read("gravok/level.txt"); }, false},
      {"exists", [](rt::Files& f) { f.exists("gravok/level.txt"); }, false},
      {"size", [](rt::Files& f) { f.size("gravok/level.txt"); }, false},
      {"write", [](rt::Files& f) { EXPECT_TRUE(f.write("gravok/level.txt", "1")); }, true},
      {"durable write", [](rt::Files& f) { EXPECT_TRUE(f.writeDurably("gravok/level.txt", "4")); }, true},
      // Nothing changed in the folder: nothing to copy.
      {"failed write", [](rt::Files& f) { EXPECT_FALSE(f.write("block/a.txt", "1")); }, false},
      {"failed durable write", [](rt::Files& f) { EXPECT_FALSE(f.writeDurably("block/a.txt", "1")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int before = sync.started();
    c.act(files);
    EXPECT_EQ(sync.started() - before, c.copies ? 1 : 0);
    EXPECT_EQ(sync.idle(), !c.copies);
    if (running) finish();
    EXPECT_TRUE(sync.idle());
  }
  EXPECT_TRUE(log.take().empty()) << "the log was kept";
}

TEST_F(Saving, WritesDuringACopyAreCoveredByExactlyOneMoreAfterIt) {
  files.write("a.txt", "1");
  for (int i = 0; i < 3; ++i) files.writeDurably("a.txt", std::to_string(i));
  EXPECT_EQ(sync.started(), 1) << "a second copy started while the first ran";
  finish();
  EXPECT_EQ(sync.started(), 2);
  EXPECT_FALSE(sync.idle());
  finish();
  EXPECT_TRUE(sync.idle());
  EXPECT_EQ(sync.started(), 2);
  EXPECT_EQ(mostAtOnce, 1);
}

TEST_F(Saving, AFailedCopyIsCountedAndTheNextWriteTriesAgain) {
  files.write("a.txt", "1");
  finish(false);
  EXPECT_EQ(sync.failures(), 1);
  EXPECT_TRUE(sync.idle()) << "a failure must not retry in a loop";
  files.write("a.txt", "2");
  EXPECT_EQ(sync.started(), 2);
}

TEST_F(Saving, AWriteIsCopiedWhateverIsDoneWithTheLog) {
  // Kept and emptied by the page's automation between writes: each write still counts once.
  log.keep(true);
  files.write("a.txt", "1");
  log.take();
  finish();
  files.write("a.txt", "2");
  EXPECT_EQ(sync.started(), 2);
  EXPECT_EQ(log.take().size(), 1u);
}

}  // namespace
