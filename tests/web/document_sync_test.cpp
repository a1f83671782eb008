// The browser build's saving rule, on the desktop: every write to the documents folder reaches
// the browser's storage, with at most one copy running at a time.

#include "platform/web/document_sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/runtime.h"

namespace {

namespace fs = std::filesystem;

struct Saving : ::testing::Test {
  rt::Ms clock = 0;
  rt::EventLog log{clock};
  fs::path dir =
      fs::temp_directory_path() / ("gravok-sync-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  rt::Files files{dir, log};
  int running = 0;  // copies in flight as the storage sees them
  int mostAtOnce = 0;
  platform::web::DocumentSync sync{[this] {
    ++running;
    mostAtOnce = std::max(mostAtOnce, running);
  }};

  void TearDown() override { fs::remove_all(dir); }
  // The browser reports the copy in flight as done.
  void finish(bool ok = true) {
    ASSERT_EQ(running, 1) << "no copy was in flight";
    --running;
    sync.finished(ok);
  }
};

TEST_F(Saving, AWriteIsCopiedOnceAndNothingElseStartsACopy) {
  sync.watch(log);
  files.read("gravok/level.txt");
  files.exists("gravok/level.txt");
  sync.watch(log);
  EXPECT_EQ(sync.started(), 0);
  EXPECT_TRUE(sync.idle());

  ASSERT_TRUE(files.write("gravok/level.txt", "1"));
  sync.watch(log);
  sync.watch(log);  // the same write seen again is not a new one
  EXPECT_EQ(sync.started(), 1);
  EXPECT_FALSE(sync.idle());
  finish();
  EXPECT_TRUE(sync.idle());
  EXPECT_EQ(sync.started(), 1);
}

TEST_F(Saving, DurableWritesCountToo) {
  ASSERT_TRUE(files.writeDurably("gravok/level.txt", "4"));
  sync.watch(log);
  EXPECT_EQ(sync.started(), 1);
}

TEST_F(Saving, WritesDuringACopyAreCoveredByExactlyOneMoreAfterIt) {
  files.write("a.txt", "1");
  sync.watch(log);
  for (int i = 0; i < 3; ++i) {
    files.write("a.txt", std::to_string(i));
    sync.watch(log);
  }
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
  sync.watch(log);
  finish(false);
  EXPECT_EQ(sync.failures(), 1);
  EXPECT_TRUE(sync.idle()) << "a failure must not retry in a loop";
  files.write("a.txt", "2");
  sync.watch(log);
  EXPECT_EQ(sync.started(), 2);
}

TEST_F(Saving, AWriteIsNotLostWhenTheLogIsEmptied) {
  // Emptied by someone else between two looks: fewer events than were seen means some went
  // by unseen, and they may have held a write.
  log.add({{"kind", "sound"}});
  sync.watch(log);
  files.write("a.txt", "1");
  log.take();
  sync.watch(log);
  EXPECT_EQ(sync.started(), 1);
  finish();

  // Emptied by the owner after a look: what comes after is read from the start. Two events
  // seen, the log emptied, then a write and one other event: as many as were seen before.
  log.add({{"kind", "sound"}});
  log.add({{"kind", "sound"}});
  sync.watch(log);
  log.take();
  sync.logTaken();
  files.write("a.txt", "2");
  log.add({{"kind", "sound"}});
  sync.watch(log);
  EXPECT_EQ(sync.started(), 2);
}

TEST_F(Saving, OnlyFileWritesCount) {
  struct Case {
    nlohmann::json event;
    bool counts;
  };
  const Case cases[] = {
      {{{"kind", "file"}, {"action", "write"}, {"path", "a"}}, true},
      {{{"kind", "file"}, {"action", "read"}, {"path", "a"}}, false},
      {{{"kind", "sound"}, {"action", "write"}}, false},
      {{{"kind", "file"}}, false},
      {{{"action", 3}}, false},
  };
  for (const Case& c : cases) {
    int before = sync.started();
    log.add(c.event);
    sync.watch(log);
    EXPECT_EQ(sync.started() - before, c.counts ? 1 : 0) << c.event.dump();
    if (running) finish();
  }
}

}  // namespace
