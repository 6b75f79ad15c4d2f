// The entry arena: rooms of every size, across many blocks and past rooms larger than a block,
// read back in order through the continuation marks, each holding what was written to it, with
// the bytes after each that may be read; memory made ready on another thread meanwhile, or not at
// all; huge pages as far as the forecast goes; and the verdict on what faulting in and touching
// fresh pages cost.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "arena.h"
#include "rendszer.h"

namespace {

TEST(Arena, SorbanAJeleken) {
  arena tar;
  // Room sizes in steps of the alignment, now and then one larger than the blocks the arena takes
  // at first, or than any it takes.
  std::vector<std::size_t> meretek;
  for (std::size_t i = 0; i < 300'000; ++i) {
    std::size_t m = arena::igazitas * (2 + i % 13);
    if (i % 50'000 == 7) m = 100 * 1024 * 1024 + arena::igazitas * i;
    if (i % 1'000 == 3) m = 60 * 1024;
    meretek.push_back(m);
  }
  const char* elso = nullptr;
  for (std::size_t i = 0; i < meretek.size(); ++i) {
    auto* p = static_cast<char*>(tar.uj(meretek[i]));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % arena::igazitas, 0u);
    // The first eight bytes are never zero in a room that is in use.
    const std::uint64_t jel = i + 1;
    std::memcpy(p, &jel, sizeof jel);
    std::memset(p + sizeof jel, static_cast<int>(i % 251), meretek[i] - sizeof jel);
    if (i == 0) elso = p;
  }
  const char* p = elso;
  for (std::size_t i = 0; i < meretek.size(); ++i) {
    if (i != 0) p = arena::folytatas(p);
    std::uint64_t jel;
    std::memcpy(&jel, p, sizeof jel);
    ASSERT_EQ(jel, i + 1);
    ASSERT_EQ(static_cast<unsigned char>(p[meretek[i] - 1]), i % 251) << i;
    // So many bytes past any room may be read; the sanitizer build checks that they lie in a block.
    volatile char utana = p[meretek[i] + arena::utanaOlvashato - 1];
    (void)utana;
    p += meretek[i];
  }
}

// Another thread makes memory ready as fast as it can while rooms are given and filled, small ones
// and rooms of many pages that the filling thread gets through faster than the other touches them:
// every room keeps what was written to it, and under ThreadSanitizer the two threads never reach
// the same memory without an order between them.
TEST(Arena, MasikSzalElokeszit) {
  arena tar(arena::elore::mindig);
  std::atomic<bool> kesz = false;
  std::thread elokeszito([&] {
    while (!kesz.load()) {
      tar.behozElore(256 * 1024);
      std::this_thread::yield();
    }
  });
  std::vector<std::pair<const char*, std::size_t>> szobak;
  for (std::size_t i = 0; i < 20'000; ++i) {
    const std::size_t m = i % 8 == 0 ? 40 * 1024 : arena::igazitas * (2 + i % 13);
    auto* p = static_cast<char*>(tar.uj(m));
    std::memset(p, static_cast<int>(1 + i % 251), m);
    szobak.emplace_back(p, m);
  }
  kesz = true;
  elokeszito.join();
  for (std::size_t i = 0; i < szobak.size(); ++i) {
    const auto [p, m] = szobak[i];
    for (std::size_t j = 0; j < m; ++j) {
      ASSERT_EQ(static_cast<unsigned char>(p[j]), 1 + i % 251) << i;
    }
  }
}

// Where memory is not faulted in ahead, asking for it does nothing, and allocations go on as ever.
TEST(Arena, ElorebehozasNelkul) {
  arena tar(arena::elore::soha);
  for (std::size_t i = 0; i < 1000; ++i) {
    auto* p = static_cast<char*>(tar.uj(4096));
    std::memset(p, 1, 4096);
    ASSERT_FALSE(tar.behozElore(1024 * 1024)) << i;
  }
}

// Where a first touch of a page is dear, the stretches of 2 MiB that the forecast says the
// allocations will surely fill are put on huge pages, and none past that, since a huge page is all
// taken at its first touch; where it is cheap, or without a forecast, none are.
TEST(Arena, NagyLapok) {
  constexpr std::uint64_t mib = 1024 * 1024;
  constexpr std::size_t darab = 4096, osszesen = 100 * mib;
  const struct {
    const char* eset;
    arena::elore mikor;
    arena::elorejelzes biztosan;
    std::uint64_t legalabb, legfeljebb;
  } esetek[] = {
      {"no forecast", arena::elore::mindig, {}, 0, 0},
      {"nothing more", arena::elore::mindig, [](std::uint64_t f) { return f; }, 0, 0},
      {"40 MiB", arena::elore::mindig, [](std::uint64_t) { return 40 * mib; }, 20 * mib, 40 * mib},
      {"twice as much", arena::elore::mindig, [](std::uint64_t f) { return 2 * f; }, 80 * mib,
       osszesen},
      {"all of it", arena::elore::mindig, [](std::uint64_t) { return UINT64_MAX; }, 80 * mib,
       osszesen},
      {"cheap pages", arena::elore::soha, [](std::uint64_t) { return UINT64_MAX; }, 0, 0},
  };
  for (const auto& e : esetek) {
    SCOPED_TRACE(e.eset);
    arena tar(e.mikor);
    std::uint64_t eddig = 0;
    if (e.biztosan) {
      tar.elorejelez([&](std::uint64_t foglalt) {
        // What has been taken so far, as the arena counts it with its blocks' own few bytes.
        EXPECT_GE(foglalt, eddig);
        EXPECT_LE(foglalt, eddig + darab);
        return e.biztosan(foglalt);
      });
    }
    for (std::size_t i = 0; i < osszesen / darab; ++i) {
      const std::uint64_t jel = i + 1;
      std::memcpy(tar.uj(darab), &jel, sizeof jel);
      eddig += darab;
    }
    EXPECT_GE(tar.nagyLapon(), e.legalabb);
    EXPECT_LE(tar.nagyLapon(), e.legfeljebb);
  }
}

// What pages cost: faulting one in takes a fraction of a microsecond on a machine of its own and a
// microsecond or more on a virtual one; touching one just faulted in, nanoseconds, or microseconds
// where the hypervisor must map it first.
TEST(Arena, LapokKoltsege) {
  using std::chrono::microseconds;
  using std::chrono::nanoseconds;
  const struct {
    nanoseconds behozas, erintes;
    std::size_t lapok;
    bool behozasDraga, erintesDraga;
  } esetek[] = {
      {microseconds(2), nanoseconds(50), 8, false, false},    // a machine of its own
      {microseconds(4), nanoseconds(2000), 8, false, false},  // both at the bounds
      {nanoseconds(4001), nanoseconds(2001), 8, true, true},
      {microseconds(8), nanoseconds(70), 8, true, false},   // hardware page tables, virtual
      {microseconds(40), microseconds(30), 8, true, true},  // shadow page tables
      {microseconds(1), microseconds(3), 1, true, true},
      {nanoseconds(0), nanoseconds(0), 0, false, false},
  };
  for (const auto& e : esetek) {
    SCOPED_TRACE(testing::Message()
                 << e.behozas.count() << " " << e.erintes.count() << " " << e.lapok);
    const rendszer::lapKoltseg k = rendszer::lapKoltsegbol(e.behozas, e.erintes, e.lapok);
    EXPECT_EQ(k.behozasDraga, e.behozasDraga);
    EXPECT_EQ(k.erintesDraga, e.erintesDraga);
  }
}

}  // namespace
