// What takes the allocation functions' place: running out of memory, where every allocation of a
// load and its reports is made to fail in turn, once and from then on, and each run must either
// produce the exact report or end with std::bad_alloc, which the program turns into its message
// and status 1 (the sanitizer build checks that nothing leaks and nothing undefined happens on the
// way); and the arena's promise of bytes that may be read past every room, held against the
// blocks it allocated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "arena.h"
#include "betolto.h"
#include "class.h"
#include "jelentes.h"
#include "leiro.h"
#include "referencia.h"

namespace {

// The loader's worker threads allocate too.
std::mutex zar;
long hatra = -1;      // allocations left before the failing one; -1: none fails
bool tartos = false;  // once failing, keep failing
long szamlalo = 0;    // allocations made

// Where allocations lie while they are recorded, in storage that allocates nothing; a released one
// is taken out.
struct terulet {
  std::uintptr_t eleje = 0, vege = 0;
};
bool rogzit = false;
std::array<terulet, 4096> teruletek;
std::size_t teruletSzam = 0;

void felszabadit(void* p) {
  if (p != nullptr) {
    std::unique_lock lakat(zar);
    for (std::size_t i = 0; rogzit && i < teruletSzam; ++i) {
      if (teruletek[i].eleje == reinterpret_cast<std::uintptr_t>(p)) teruletek[i] = {};
    }
  }
  std::free(p);
}

void* foglal(std::size_t n, std::size_t igazitas) {
  std::unique_lock lakat(zar);
  ++szamlalo;
  if (hatra == 0) {
    if (!tartos) hatra = -1;
    throw std::bad_alloc();
  }
  if (hatra > 0) --hatra;
  n = (n + igazitas - 1) / igazitas * igazitas;
  void* p =
      igazitas <= alignof(std::max_align_t) ? std::malloc(n) : std::aligned_alloc(igazitas, n);
  if (p == nullptr) throw std::bad_alloc();
  if (rogzit && teruletSzam < teruletek.size()) {
    const auto eleje = reinterpret_cast<std::uintptr_t>(p);
    teruletek[teruletSzam++] = {eleje, eleje + n};
  }
  return p;
}

// Counts allocations from 0 and makes the one after `hiba` more fail (none when -1), and every one
// after it too when `tartosan`.
void elront(long hiba, bool tartosan) {
  std::unique_lock lakat(zar);
  hatra = hiba;
  tartos = tartosan;
  szamlalo = 0;
}

// Lets every allocation succeed again; the count goes on.
void helyreallit() {
  std::unique_lock lakat(zar);
  hatra = -1;
}

}  // namespace

void* operator new(std::size_t n) { return foglal(n ? n : 1, 1); }
void* operator new[](std::size_t n) { return foglal(n ? n : 1, 1); }
void* operator new(std::size_t n, std::align_val_t a) {
  return foglal(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return foglal(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { felszabadit(p); }
void operator delete[](void* p) noexcept { felszabadit(p); }
void operator delete(void* p, std::size_t) noexcept { felszabadit(p); }
void operator delete[](void* p, std::size_t) noexcept { felszabadit(p); }
void operator delete(void* p, std::align_val_t) noexcept { felszabadit(p); }
void operator delete[](void* p, std::align_val_t) noexcept { felszabadit(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { felszabadit(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { felszabadit(p); }

namespace {

// A description whose load and reports allocate from every kind of place: arena blocks beyond the
// first, the queue of pending directories, and output beyond its first buffer.
std::string leiras() {
  std::string l;
  for (int i = 0; i < 3000; ++i)
    l += "D d" + std::to_string(i) + " F f" + std::to_string(i) + " " + std::to_string(i) + "\n";
  for (int i = 0; i < 3000; ++i) l += "# d" + std::to_string(i) + "\nD e\n# e\nF g 1\n";
  return l;
}

// Loads and reports; returns the report, or nothing when memory ran out.
std::optional<std::string> futtat(const std::string& l, long hiba, bool tartosan) {
  kimenet ki;
  std::optional<std::string> eredmeny;
  elront(hiba, tartosan);
  try {
    fajlrendszer c(ki);
    // Small windows and chunks on several threads, so that every phase runs many times.
    betolt(c, l, {4096, 512, 4});
    jelentes(c, ki);
    eredmeny = std::string(ki.tartalom());
  } catch (const std::bad_alloc&) {
  }
  helyreallit();
  return eredmeny;
}

TEST(Memoriahiany, MindenFoglalasKudarca) {
  const std::string l = leiras();
  const std::optional<std::string> vart = futtat(l, -1, false);
  ASSERT_TRUE(vart.has_value());
  const long foglalasok = szamlalo;
  ASSERT_GT(foglalasok, 10);
  RecordProperty("allocations", static_cast<int>(foglalasok));
  for (const bool tartosan : {false, true}) {
    long kudarc = 0;
    for (long n = 0; n <= foglalasok; ++n) {
      const std::optional<std::string> kapott = futtat(l, n, tartosan);
      if (kapott.has_value()) {
        ASSERT_EQ(*kapott, *vart) << "allocation " << n << (tartosan ? " and on" : "");
      } else {
        ++kudarc;
      }
    }
    EXPECT_GT(kudarc, 0);
  }
}

// The total-size walk keeps its path down a chain on a stack of its own. Running out of memory at
// any point of it must leave nothing behind that changes a walk after it: the next one writes what
// the plain walk writes.
TEST(Memoriahiany, BejarasUtanaIsUgyanaz) {
  std::string l = "D c0\nF f 1\n";
  for (int i = 0; i < 3000; ++i) {
    l += "# c" + std::to_string(i) + "\nD c" + std::to_string(i + 1) + "\nF f 1\n";
  }
  kimenet ki;
  fajlrendszer c(ki);
  ASSERT_EQ(betolt(c, l).hogyan, betoltesVege::teljes);
  kimenet vart;
  elront(-1, false);
  ASSERT_EQ(c.fo().getTotalSize(vart), 3001);
  // The walk's own allocations, not those of the plain walk it is checked against.
  const long foglalasok = szamlalo;
  ASSERT_GT(foglalasok, 0);
  ASSERT_EQ(vart.tartalom(), nyomkovetes(c.fo()));
  for (const bool tartosan : {false, true}) {
    long kudarc = 0;
    for (long n = 0; n <= foglalasok; ++n) {
      kimenet kapott;
      elront(n, tartosan);
      try {
        c.fo().getTotalSize(kapott);
        EXPECT_EQ(kapott.tartalom(), vart.tartalom()) << "allocation " << n;
      } catch (const std::bad_alloc&) {
        ++kudarc;
      }
      helyreallit();
      kimenet utana;
      ASSERT_EQ(c.fo().getTotalSize(utana), 3001);
      ASSERT_EQ(utana.tartalom(), vart.tartalom())
          << "allocation " << n << (tartosan ? " and on" : "");
    }
    EXPECT_GT(kudarc, 0);
  }
  kimenet ujra;
  EXPECT_EQ(c.fo().getTotalSize(ujra), 3001);
  EXPECT_EQ(ujra.tartalom(), vart.tartalom());
}

// The describer out of memory at each of its allocations, on every thread: the failure reaches the
// caller, or the description is whole.
TEST(Memoriahiany, Leiras) {
  namespace fs = std::filesystem;
  const fs::path fa =
      fs::temp_directory_path() / ("fajlrendszer-leiras-" + std::to_string(getpid()));
  for (int i = 0; i < 40; ++i) {
    fs::create_directories(fa / ("d" + std::to_string(i)) / "e");
    std::ofstream(fa / ("d" + std::to_string(i)) / "e" / "f") << "ff";
    std::ofstream(fa / ("f" + std::to_string(i))) << "f";
  }
  const auto leirva = [&](long hiba, bool tartosan) -> std::optional<std::string> {
    kimenet ki;
    elront(hiba, tartosan);
    std::optional<std::string> eredmeny;
    try {
      if (leir(fa.string(), {}, ki) == 0) eredmeny = std::string(ki.tartalom());
    } catch (const std::bad_alloc&) {
    }
    helyreallit();
    return eredmeny;
  };
  const std::optional<std::string> vart = leirva(-1, false);
  ASSERT_TRUE(vart.has_value());
  const long foglalasok = szamlalo;
  for (const bool tartosan : {false, true}) {
    long kudarc = 0;
    for (long n = 0; n <= foglalasok; ++n) {
      const std::optional<std::string> kapott = leirva(n, tartosan);
      if (kapott.has_value()) {
        ASSERT_EQ(*kapott, *vart) << "allocation " << n << (tartosan ? " and on" : "");
      } else {
        ++kudarc;
      }
    }
    EXPECT_GT(kudarc, 0);
  }
  fs::remove_all(fa);
}

// Every room, small ones, ones larger than the first blocks and ones larger than any block, has
// `arena::utanaOlvashato` bytes after it within the block that holds it.
TEST(Arena, UtanaOlvashatoBlokkban) {
  {
    std::unique_lock lakat(zar);
    rogzit = true;
    teruletSzam = 0;
  }
  {
    arena tar;
    std::size_t hibas = 0;
    for (std::size_t i = 0; i < 200'000; ++i) {
      std::size_t m = arena::igazitas * (2 + i % 13);
      if (i % 40'000 == 7) m = 70 * 1024 * 1024 + arena::igazitas * i;
      if (i % 1'000 == 3) m = 60 * 1024;
      auto* p = static_cast<char*>(tar.uj(m));
      const std::uint64_t jel = i + 1;
      std::memcpy(p, &jel, sizeof jel);
      const auto eleje = reinterpret_cast<std::uintptr_t>(p);
      std::unique_lock lakat(zar);
      hibas +=
          std::none_of(teruletek.begin(), teruletek.begin() + teruletSzam, [&](const terulet& t) {
            return t.eleje <= eleje && eleje + m + arena::utanaOlvashato <= t.vege;
          });
    }
    EXPECT_EQ(hibas, 0u);
  }
  std::unique_lock lakat(zar);
  rogzit = false;
}

}  // namespace
