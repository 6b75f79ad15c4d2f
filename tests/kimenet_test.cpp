// The output into a file: pieces shorter and longer than its buffer arrive whole and in order, a
// flush leaves everything before it written, and a failed write fails the flushes after it.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ideiglenes.h"
#include "kimenet.h"
#include "rendszer.h"

namespace {

// Writes the same to the output and to `vart`.
struct ketszer {
  kimenet& ki;
  std::string& vart;

  void sor(std::string_view eleje, std::uint32_t n) {
    char* p = ki.ujSor(eleje.size() + kimenet::szamHossz);
    std::memcpy(p, eleje.data(), eleje.size());
    char* vege = kimenet::elojelNelkul(p + eleje.size(), n);
    vart.append(p, static_cast<std::size_t>(vege - p)) += '\n';
    ki.lezar(vege);
  }
  void ir(const std::string& s) {
    ki.ir(s);
    vart += s;
  }
};

TEST(Kimenet, DarabokSorrendben) {
  ideiglenesFajl f;
  ASSERT_GE(f.fd(), 0);
  kimenet ki(f.fd(), false);
  std::string vart;
  ketszer k{ki, vart};
  // Many buffers of short lines, then pieces longer than the buffer: written at once, and put
  // together in a buffer that grows for them.
  for (std::uint32_t i = 0; i < 300'000; ++i) k.sor("sor ", i * 7919);
  k.ir(std::string(3 << 20, 'h'));
  const std::string hosszuSor(700 << 10, 's');
  k.sor(hosszuSor, 1);
  k.ir(std::string(100 << 10, 'k'));
  ASSERT_TRUE(ki.urit());
  EXPECT_TRUE(f.tartalma() == vart);
  for (std::uint32_t i = 0; i < 100'000; ++i) k.sor("masik ", i);
  ASSERT_TRUE(ki.urit());
  EXPECT_TRUE(f.tartalma() == vart);
}

// A descriptor open only for reading refuses every write, on every system.
TEST(Kimenet, IrasiHiba) {
  ideiglenesFajl f;
  const int csakOlvashato = rendszer::megnyit(f.ut().c_str());
  ASSERT_GE(csakOlvashato, 0);
  {
    kimenet ki(csakOlvashato, false);
    for (int i = 0; i < 200'000; ++i) ki.ir("a line of the report\n");
    EXPECT_FALSE(ki.urit());
    ki.ir("more\n");
    EXPECT_FALSE(ki.urit());
  }
  rendszer::bezar(csakOlvashato);
}

// Numbers in the output, 32 and 64 bits wide: every power of ten and its neighbours, the ends of
// both ranges, 2^32 where the wide ones change their way, and a million values of every magnitude,
// against the standard library; nothing is written past the room the callers keep.
template <typename U, typename S>
void szamok(char* (*elojelNelkul)(char*, U), char* (*elojeles)(char*, S), std::size_t hely,
            std::size_t elojelesHely) {
  constexpr U legnagyobb = std::numeric_limits<U>::max();
  std::vector<U> ertekek = {0,
                            legnagyobb,
                            legnagyobb / 2,
                            legnagyobb / 2 + 1,
                            static_cast<U>(UINT32_MAX),
                            static_cast<U>(std::uint64_t{UINT32_MAX} + 1)};
  for (U t = 1;; t *= 10) {
    for (const U e : {static_cast<U>(t - 1), t, static_cast<U>(t + 1)}) ertekek.push_back(e);
    if (t > legnagyobb / 10) break;
  }
  std::uint64_t x = 88172645463325252;
  for (int i = 0; i < 1'000'000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    ertekek.push_back(static_cast<U>(static_cast<U>(x) >> (x % (8 * sizeof(U)))));
  }
  for (const U u : ertekek) {
    char vart[32], kapott[32];
    std::memset(kapott, '#', sizeof kapott);
    const std::string_view v(
        vart, static_cast<std::size_t>(std::to_chars(vart, vart + 32, u).ptr - vart));
    char* vege = elojelNelkul(kapott, u);
    ASSERT_EQ(std::string_view(kapott, static_cast<std::size_t>(vege - kapott)), v) << u;
    ASSERT_EQ(kapott[hely], '#') << u;
    const auto n = static_cast<S>(u);
    std::memset(kapott, '#', sizeof kapott);
    const std::string_view w(
        vart, static_cast<std::size_t>(std::to_chars(vart, vart + 32, n).ptr - vart));
    vege = elojeles(kapott, n);
    ASSERT_EQ(std::string_view(kapott, static_cast<std::size_t>(vege - kapott)), w) << n;
    ASSERT_EQ(kapott[elojelesHely], '#') << n;
  }
}

TEST(Kimenet, Szamok) {
  szamok<std::uint32_t, std::int32_t>(kimenet::elojelNelkul, kimenet::elojeles, 10,
                                      kimenet::szamHossz);
  szamok<std::uint64_t, std::int64_t>(kimenet::elojelNelkul64, kimenet::elojeles64,
                                      kimenet::meretHossz, kimenet::meretHossz);
}

}  // namespace
