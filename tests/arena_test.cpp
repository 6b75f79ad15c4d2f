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
  // Nothing to fault in before the arena has a block.
  EXPECT_FALSE(tar.elotolt(2 << 20));

  std::atomic<bool> kesz = false;
  std::thread elotolto([&] {
    while (!kesz.load(std::memory_order_relaxed)) tar.elotolt(1 << 20);
  });
  // Enough names to reach the largest blocks, of lengths that leave every kind of padding, and now
  // and then one longer than the stretch the arena faults in at a time.
  std::vector<std::pair<const char*, std::string>> nevek;
  for (int i = 0; i < 2'000'000; ++i) {
    const int hossz = i % 100'003 == 7 ? 300'000 + i : i % 41;
    std::string nev(static_cast<std::size_t>(hossz), static_cast<char>('a' + i % 26));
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

// Names that may be read past their end are copied in one fixed-size move where both sides allow.
// Entries of every name length, from a source with room to read on, fill several blocks: each name
// must read back intact, and nothing may be written past a block, which the sanitizer build checks.
// The smallest entries leave a block least room at its end.
TEST(Arena, RovidNevekEgyLepesben) {
  const std::string forras(256, 'x');
  for (const std::size_t leghosszabb : {std::size_t{40}, std::size_t{8}}) {
    arena tar;
    std::vector<std::pair<const char*, std::string>> nevek;
    for (std::size_t i = 0; i < 200'000; ++i) {
      std::string nev = std::to_string(i);
      for (std::size_t k = 0; nev.size() < i % (leghosszabb + 1); ++k) {
        nev += static_cast<char>('a' + (i + k) % 26);
      }
      nev.resize(i % (leghosszabb + 1));
      const std::string sor = nev + forras;
      const std::size_t meret = leghosszabb == 8 ? 8 : 8 * (1 + i % 4);
      const auto* hely = static_cast<const char*>(
          tar.nevvel(std::string_view(sor).substr(0, nev.size()), meret, sor.size()));
      nevek.emplace_back(hely, std::move(nev));
    }
    for (const auto& [hely, nev] : nevek) {
      ASSERT_EQ(std::string_view(hely - nev.size(), nev.size()), nev);
    }
  }
}

}  // namespace
