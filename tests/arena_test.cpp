// The entry arena: rooms of every size, across many blocks and past rooms larger than a block,
// read back in order through the continuation marks, each holding what was written to it. That
// bytes may be read past each room is checked against the blocks allocated, in
// memoriahiany_test.cpp, which replaces the allocation functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "arena.h"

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
    p += meretek[i];
  }
}

}  // namespace
