// The entry arena while another thread faults in its memory ahead of it: every name placed must
// read back intact, whatever the two threads' timing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "arena.h"

namespace {

TEST(Arena, ElotoltesSemmitNemRontEl) {
  arena tar;
  // Nothing to fault in before the arena has a block large enough for huge pages.
  EXPECT_FALSE(tar.elotolt(2 << 20));

  std::atomic<bool> kesz = false;
  std::thread elotolto([&] {
    while (!kesz.load(std::memory_order_relaxed)) tar.elotolt(1 << 20);
  });
  // Enough names to reach the largest blocks, of lengths that leave every kind of padding.
  std::vector<std::pair<const char*, std::string>> nevek;
  for (int i = 0; i < 2'000'000; ++i) {
    std::string nev(static_cast<std::size_t>(i % 41), static_cast<char>('a' + i % 26));
    nev += std::to_string(i);
    const auto* hely = static_cast<const char*>(tar.nevvel(nev, 24));
    nevek.emplace_back(hely, std::move(nev));
  }
  kesz = true;
  elotolto.join();
  for (const auto& [hely, nev] : nevek) {
    ASSERT_EQ(std::string_view(hely - nev.size(), nev.size()), nev);
  }
}

}  // namespace
