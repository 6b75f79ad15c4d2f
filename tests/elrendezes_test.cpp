// How an entry lies in its arena: the short step against the general size, and entries with names
// of every length around the limits of the layout (the one-byte length, the one-move copy) reading
// back their names and fields.
#include "elrendezes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "class.h"

namespace {

TEST(Elrendezes, RovidLepesAzAltalanosMeret) {
  for (std::size_t n = 0; n < elrendezes::hosszuNev; ++n) {
    for (const bool konyvtar : {false, true}) {
      EXPECT_EQ(elrendezes::rovidMeret(konyvtar, n), elrendezes::meret(konyvtar, n)) << n;
    }
  }
  // Checked by hand: the object, a name of 0, 127 and 200 bytes, a file's and a directory's fields.
  EXPECT_EQ(elrendezes::meret(false, 0), 16u);
  EXPECT_EQ(elrendezes::meret(true, 0), 24u);
  EXPECT_EQ(elrendezes::meret(false, 126), 144u);
  EXPECT_EQ(elrendezes::meret(false, 127), 144u);
  EXPECT_EQ(elrendezes::meret(true, 200), 232u);
  // A file whose size takes eight bytes has the long form's word whatever its name's length.
  EXPECT_EQ(elrendezes::meret(false, 0, true), 24u);
  EXPECT_EQ(elrendezes::meret(false, 3, true), 24u);
  EXPECT_EQ(elrendezes::meret(false, 126, true), 152u);
  EXPECT_EQ(elrendezes::meret(false, 127, true), 152u);
}

std::string nevHossza(std::size_t n) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + n) % 26);
  return s;
}
// One size in three needs more than 32 bits, which gives its entry the long form.
std::uint64_t meretHozza(std::size_t n) {
  const std::uint64_t m = n * 2654435761u % (std::uint64_t{1} << 32);
  return n % 3 == 0 ? m << 31 | 1 << 30 : m;
}

// The root holds, for every name length, a file and a directory of that name; each directory
// holds one file named after it. All read back, in order.
TEST(Elrendezes, NevekEsMezokVisszaolvasva) {
  constexpr std::size_t hosszak = 300;
  kimenet ki;
  fajlrendszer fs(ki);
  std::vector<directory*> konyvtarak;
  for (std::size_t n = 0; n < hosszak; ++n) {
    fs.ujFajl(fs.fo(), nevHossza(n), meretHozza(n));
    konyvtarak.push_back(fs.ujKonyvtar(fs.fo(), nevHossza(n)));
  }
  for (std::size_t n = 0; n < hosszak; ++n) {
    fs.ujFajl(*konyvtarak[n], nevHossza(n) + "/", meretHozza(n + 1));
  }
  std::size_t i = 0;
  for (const bejegyzes& b : fs.fo().tartalma()) {
    const std::size_t n = i / 2;
    SCOPED_TRACE(n);
    EXPECT_EQ(b.getNev(), nevHossza(n));
    if (i++ % 2 == 0) {
      ASSERT_EQ(b.getTip(), bejegyzes::F);
      EXPECT_EQ(static_cast<const file&>(b).meret(), meretHozza(n));
      continue;
    }
    ASSERT_EQ(b.getTip(), bejegyzes::D);
    std::size_t benne = 0;
    for (const bejegyzes& c : static_cast<const directory&>(b).tartalma()) {
      ++benne;
      EXPECT_EQ(c.getNev(), nevHossza(n) + "/");
      EXPECT_EQ(static_cast<const file&>(c).meret(), meretHozza(n + 1));
    }
    EXPECT_EQ(benne, 1u);
  }
  EXPECT_EQ(i, 2 * hosszak);
}

// A directory's entries lie in one run: once another directory has taken entries, adding to it
// again is refused, and what it holds stays as it was.
TEST(Elrendezes, EgyKonyvtarEgyFolytatasban) {
  kimenet ki;
  fajlrendszer fs(ki);
  directory* a = fs.ujKonyvtar(fs.fo(), "a");
  directory* b = fs.ujKonyvtar(fs.fo(), "b");
  fs.ujFajl(*a, "x", 1);
  fs.ujFajl(*b, "y", 2);
  EXPECT_THROW(fs.ujFajl(*a, "z", 3), std::logic_error);
  EXPECT_THROW(fs.ujKonyvtar(fs.fo(), "c"), std::logic_error);
  fs.ujKonyvtar(*b, "d");
  std::string nevek;
  for (const directory* d : {&fs.fo(), a, b}) {
    for (const bejegyzes& e : d->tartalma()) nevek += e.getNev();
    nevek += '|';
  }
  EXPECT_EQ(nevek, "ab|x|yd|");
}

}  // namespace
