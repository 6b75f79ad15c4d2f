// The worker threads' phases: every item runs once, whatever the count of items and threads, also
// when a thread is held up in its own run, and a failing item ends its phase, not the threads.
#include "munkasok.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Every item runs once, and says which thread runs it by a number below `szalak()`.
TEST(Munkasok, MindenTetelEgyszer) {
  for (const unsigned szalak : {1u, 2u, 3u, 7u}) {
    munkasok m(szalak);
    for (const std::size_t db : std::vector<std::size_t>{0, 1, 2, 3, 5, 6, 7, 8, 100, 1001}) {
      std::vector<std::atomic<int>> futott(db);
      std::atomic<bool> rosszSzal = false;
      m.futtat(db, [&](std::size_t i, unsigned szal) {
        ++futott[i];
        if (szal >= m.szalak()) rosszSzal = true;
      });
      for (std::size_t i = 0; i < db; ++i) {
        ASSERT_EQ(futott[i], 1) << szalak << " " << db << " " << i;
      }
      EXPECT_FALSE(rosszSzal) << szalak << " " << db;
    }
  }
}

// The thread that takes the first item, the calling thread's unless another got there first, stops
// at it until every other item is done: the other threads must take the rest of the run it is in.
TEST(Munkasok, AMasikFutamatIsElviszik) {
  munkasok m(4);
  if (m.szalak() < 2) GTEST_SKIP() << "no thread could be started";
  constexpr std::size_t db = 64;
  std::atomic<std::size_t> kesz = 0;
  bool kivart = false;
  m.futtat(db, [&](std::size_t i, unsigned) {
    if (i == 0) {
      const auto meddig = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (kesz.load() != db - 1 && std::chrono::steady_clock::now() < meddig) {
        std::this_thread::yield();
      }
      kivart = kesz.load() == db - 1;
    }
    ++kesz;
  });
  EXPECT_TRUE(kivart);
  EXPECT_EQ(kesz, db);
}

TEST(Munkasok, KivetelAFazisVegen) {
  munkasok m(3);
  EXPECT_THROW(m.futtat(100,
                        [](std::size_t i, unsigned) {
                          if (i == 40) throw std::runtime_error("item 40");
                        }),
               std::runtime_error);
  std::atomic<std::size_t> futott = 0;
  m.futtat(100, [&](std::size_t, unsigned) { ++futott; });
  EXPECT_EQ(futott, 100u);
}

}  // namespace
