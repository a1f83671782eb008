// What the renderer's texture caches drop and when: idle entries after their time (a big
// picture soon), then the longest unused until the cache is within its bounds, never one drawn
// in the frame just shown. Entries here hold no texture: only their sizes and ages count.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/texture_cache.h"

namespace {

using Cache = platform::TextureCache<int>;

platform::CachedTexture entry(int w, int h, std::uint64_t lastUsed) {
  platform::CachedTexture c;
  c.w = w;
  c.h = h;
  c.lastUsed = lastUsed;
  return c;
}

TEST(TextureCache, IdleEntriesGoAfterTheirTimeABigPictureSooner) {
  const int big = 256;  // 256 x 256 is a big picture; 10 x 10 is not
  static_assert(256ull * 256 >= platform::kBigPixels && 100 < platform::kBigPixels);
  struct Case {
    int side;
    std::uint64_t idle;
    bool stays, freesBig;
  };
  const Case cases[] = {
      {10, 120, true, false},
      {10, 121, false, false},  // the cache's own time
      {big, platform::kMaxIdleBigFrames, true, false},
      {big, 6, false, true},  // a big one's
      {big, 0, true, false},
  };
  const std::uint64_t frame = 64 * Cache::kScanEvery;  // a frame at which all are looked at
  for (const Case& c : cases) {
    Cache cache;
    cache.add(1, entry(c.side, c.side, frame - c.idle));
    EXPECT_EQ(cache.evict(frame, 120), c.freesBig) << c.side << " idle " << c.idle;
    EXPECT_EQ(cache.find(1) != nullptr, c.stays) << c.side << " idle " << c.idle;
  }
  // Between those frames only the big pictures are looked at; a small one past its time goes
  // at the next such frame.
  Cache cache;
  cache.add(1, entry(10, 10, frame - 121));
  cache.add(2, entry(big, big, frame - 6));
  EXPECT_TRUE(cache.evict(frame + 1, 120));
  EXPECT_NE(cache.find(1), nullptr);
  EXPECT_EQ(cache.find(2), nullptr);
  cache.evict(frame + Cache::kScanEvery - 1, 120);
  EXPECT_NE(cache.find(1), nullptr);
  cache.evict(frame + Cache::kScanEvery, 120);
  EXPECT_EQ(cache.find(1), nullptr);
}

TEST(TextureCache, BigIsASixteenthOfABigWindowAndNeverLessThanABackgroundOfASmallOne) {
  struct Case {
    int w, h;
    std::uint64_t big;
  };
  const Case cases[] = {
      {800, 500, platform::kBigPixels},  // 25,000: the floor holds
      {1920, 1080, 129600},
      {2560, 1440, 230400},          // a blast's 320 x 288 pictures are not big here
      {0, 0, platform::kBigPixels},  // no frame shown yet
      {-1, 500, platform::kBigPixels},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::bigPixelsIn(c.w, c.h), c.big) << c.w << "x" << c.h;
  Cache cache;
  cache.add(1, entry(320, 288, 990));
  cache.evict(1000, 120, platform::bigPixelsIn(2560, 1440));
  EXPECT_NE(cache.find(1), nullptr) << "kept as a small picture is";
  cache.evict(1000, 120, platform::bigPixelsIn(800, 500));
  EXPECT_EQ(cache.find(1), nullptr) << "dropped as a big one is";
}

TEST(TextureCache, OverItsBoundsTheLongestUnusedGoFirstButNothingDrawnInTheLastFrame) {
  const int n = static_cast<int>(platform::kMaxCachedEntries) + 20;
  const std::uint64_t frame = 5000;
  Cache cache;
  // Keys in the other order from their ages, so that the order of the map is not what decides.
  for (int i = 0; i < n; ++i) cache.add(n - i, entry(1, 1, frame - static_cast<std::uint64_t>(n - i)));
  cache.evict(frame, 1000);
  EXPECT_EQ(cache.size(), platform::kMaxCachedEntries);
  for (int i = 0; i < n; ++i) EXPECT_EQ(cache.find(n - i) != nullptr, i >= 20) << i;

  Cache shown;
  for (int i = 0; i < n; ++i) shown.add(i, entry(1, 1, frame));
  shown.evict(frame, 1000);
  EXPECT_EQ(shown.size(), static_cast<std::size_t>(n));

  // Bound by pixels too: four pictures of 16 M pixels hold more than 48 M.
  Cache pixels;
  for (int i = 0; i < 4; ++i) pixels.add(i, entry(4096, 4096, frame - 4 + static_cast<std::uint64_t>(i)));
  pixels.evict(frame, 1000);
  EXPECT_EQ(pixels.size(), 3u);
  EXPECT_EQ(pixels.find(0), nullptr);
}

TEST(TextureCache, OnceTheScreenStandsStillOnlyBigPicturesLeftOutOfTheLastFrameGo) {
  const std::uint64_t frame = 50;
  Cache cache;
  cache.add(1, entry(256, 256, frame - 1));  // in the last frame shown
  cache.add(2, entry(256, 256, frame - 2));
  cache.add(3, entry(10, 10, frame - 40));
  EXPECT_TRUE(cache.dropBigUnusedBefore(frame));
  EXPECT_NE(cache.find(1), nullptr);
  EXPECT_EQ(cache.find(2), nullptr);
  EXPECT_NE(cache.find(3), nullptr);
  EXPECT_FALSE(cache.dropBigUnusedBefore(frame));
}

}  // namespace
