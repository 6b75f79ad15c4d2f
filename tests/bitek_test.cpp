// The bit tricks against the plain computation they stand for: tables of words whose answer is
// known, then every word that the reader or the output can meet in a run of bytes that matters,
// and the scans built on them.
#include "bitek.h"
#include "bitek_sse2.h"
#include "leiras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace std::string_literals;

std::uint64_t szoja(const std::string& s) {
  std::string t = s;
  t.resize(8, '\0');
  return bitek::szo(t.data());
}

TEST(Bitek, Jegyek) {
  struct eset {
    std::string bajtok;
    unsigned jegyek;
    std::uint64_t ertek;  // of the digits, when there are any
  };
  const eset esetek[] = {
      {"x", 0, 0},
      {"0 ", 1, 0},
      {"7\n", 1, 7},
      {"12abc", 2, 12},
      {"1234567 ", 7, 1234567},
      {"12345678", 8, 12345678},
      {"99999999", 8, 99999999},
      {"0000001x", 7, 1},
      // The bytes next to the digits in the table: '/' and ':' are not digits.
      {"5/", 1, 5},
      {"5:", 1, 5},
      {"\xb5", 0, 0},
      {"1\x01", 1, 1},
  };
  for (const eset& e : esetek) {
    SCOPED_TRACE(testing::PrintToString(e.bajtok));
    const std::uint64_t w = szoja(e.bajtok);
    EXPECT_EQ(bitek::jegyekSzama(w), e.jegyek);
    if (e.jegyek != 0) {
      EXPECT_EQ(bitek::jegyekErteke(w, e.jegyek), e.ertek);
    }
  }
  // Every byte value in every position after a run of digits.
  for (unsigned hol = 0; hol < 8; ++hol) {
    for (unsigned b = 0; b < 256; ++b) {
      std::string s(8, '3');
      s[hol] = static_cast<char>(b);
      const bool jegy = b >= '0' && b <= '9';
      EXPECT_EQ(bitek::jegyekSzama(szoja(s)), jegy ? 8 : hol) << hol << " " << b;
    }
  }
}

TEST(Bitek, Feherek) {
  // Whitespace as the C library's default locale classifies it, which formatted extraction uses.
  for (unsigned b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    EXPECT_EQ(bitek::feher(c), std::isspace(c) != 0) << b;
  }
  std::mt19937 gen(7);
  const std::string abc = " \t\n\v\f\r\x08\x0e\x1f!\x7f\x80\xff\0a\x89\x8d\xa0\xa1\x21"s;
  for (int i = 0; i < 20000; ++i) {
    char p[32];
    for (char& c : p) c = abc[gen() % abc.size()];
    const std::uint64_t jeloltek = bitek::feherJeloltek(bitek::szo(p));
    // The lowest flag is the first byte below 0x21, if any is.
    unsigned elso = 8;
    for (unsigned k = 0; k < 8; ++k) {
      if (static_cast<unsigned char>(p[k]) < 0x21) {
        elso = k;
        break;
      }
    }
    EXPECT_EQ(jeloltek == 0 ? 8 : bitek::legalso(jeloltek) / 8, elso);
    std::uint32_t vart = 0;
    for (unsigned k = 0; k < 32; ++k) {
      if (bitek::feher(static_cast<unsigned char>(p[k]))) vart |= 1u << k;
    }
    EXPECT_EQ(bitek::feherek32(p), vart);
    EXPECT_EQ(bitek::feherek8(bitek::szo(p)), vart & 0xFF);
    std::uint32_t szokozIg = 0;
    for (unsigned k = 0; k < 32; ++k) {
      if (static_cast<unsigned char>(p[k]) <= 0x20) szokozIg |= 1u << k;
    }
    EXPECT_EQ(bitek::szokozIg32(p), szokozIg);
    EXPECT_EQ(bitek::szokozIg8(bitek::szo(p)), szokozIg & 0xFF);
  }
}

// The scans for whitespace, many bytes at a time, from the front and from the back: every length
// up to past a few blocks, with whitespace at few places or none.
TEST(Bitek, FeherKereses) {
  std::mt19937 gen(11);
  for (int i = 0; i < 20000; ++i) {
    std::string s(gen() % 100, 'x');
    for (std::size_t k = gen() % 3; k > 0 && !s.empty(); --k) {
      s[gen() % s.size()] = " \t\n\r"[gen() % 4];
    }
    const char* eleje = s.data();
    const char* vege = eleje + s.size();
    const char* elso = std::find_if(eleje, vege, [](char c) { return bitek::feher(uchar(c)); });
    const char* utolsoUtan = vege;
    while (utolsoUtan != eleje && !bitek::feher(uchar(utolsoUtan[-1]))) --utolsoUtan;
    ASSERT_EQ(feherig(eleje, vege), elso) << s;
    ASSERT_EQ(utolsoFeherUtan(eleje, vege), utolsoUtan) << s;
  }
}

TEST(Bitek, NyolcJegy) {
  for (const std::uint32_t n : {0u, 1u, 9u, 10u, 99u, 1000u, 12345678u, 99999999u, 10000001u}) {
    std::string vart = std::to_string(n);
    vart.insert(0, 8 - vart.size(), '0');
    const std::uint64_t jegyek = bitek::nyolcJegy(n) | bitek::mindenBajtban('0');
    char kapott[8];
    std::memcpy(kapott, &jegyek, sizeof kapott);
    EXPECT_EQ(std::string(kapott, 8), vart);
  }
}

// Every length up to past the longest that moves of a fixed size copy, at every offset: the copy
// is exact and nothing outside it changes.
TEST(Bitek, RovidMasol) {
  std::string forras(200, ' ');
  for (std::size_t i = 0; i < forras.size(); ++i) forras[i] = static_cast<char>('A' + i % 53);
  for (std::size_t n = 0; n <= 100; ++n) {
    for (std::size_t hol = 0; hol < 8; ++hol) {
      std::string cel(200, '.');
      bitek::rovidMasol(cel.data() + hol, forras.data() + 3, n);
      std::string vart(200, '.');
      vart.replace(hol, n, forras, 3, n);
      ASSERT_EQ(cel, vart) << n << " at " << hol;
    }
  }
}

TEST(Bitek, ElojelAlulra) {
  struct eset {
    std::int64_t n;
    std::uint64_t u;
  };
  constexpr eset esetek[] = {
      {0, 0},
      {-1, 1},
      {1, 2},
      {-2, 3},
      {63, 126},
      {-64, 127},
      {INT64_MAX, UINT64_MAX - 1},
      {INT64_MIN, UINT64_MAX},
  };
  for (const eset& e : esetek) {
    EXPECT_EQ(bitek::elojelAlulra(e.n), e.u) << e.n;
    EXPECT_EQ(bitek::elojelAlulrol(e.u), e.n) << e.u;
  }
}

}  // namespace
