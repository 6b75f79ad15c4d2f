// The loader against a table of descriptions, against the reference loader on the same table and on
// random descriptions, and when the description arrives in blocks of any size.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "betolto.h"
#include "class.h"
#include "ideiglenes.h"
#include "referencia.h"
#include "rendszer.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

struct eset {
  std::string leiras;
  std::string fa;
  betoltesVege::allapot hogyan = betoltesVege::teljes;
  std::uint64_t sor = 0;
};

const eset esetek[] = {
    {"", ""},
    {" \t\n\v\f\r ", ""},
    {"D docs\nF a.txt 100\nD src\n# docs\nF readme 20\n# src\nD lib\nF prog 300\n# lib\nF x 5\n",
     "D:docs[F:readme=20] F:a.txt=100 D:src[D:lib[F:x=5] F:prog=300]"},
    {"F a 1 F b 2", "F:a=1 F:b=2"},
    {"D\va\fF\vb\f1\r\n", "D:a[] F:b=1"},
    // The tag is one byte; names run to the next whitespace and take any other byte.
    {"Dabc", "D:abc[]"},
    {"Fx 5", "F:x=5"},
    {"D D#F", "D:D#F[]"},
    {"D a\0b\xff"s, "D:a\\x00b\\xFF[]"},
    // Unknown bytes are skipped one at a time, lower case included.
    {"xyz", ""},
    {"xDy", "D:y[]"},
    {"d x f y 1", ""},
    {"\xEF\xBB\xBF"
     "D a",
     "D:a[]"},
    // Sections fill the queued directories in order, whatever they are called.
    {"D a D b # wrong F x 1", "D:a[F:x=1] D:b[]"},
    {"D a # a D b # b F c 1", "D:a[D:b[F:c=1]]"},
    {"D a D b # a F x 1", "D:a[F:x=1] D:b[]"},
    {"D a D b # a # b F q 3 # c F r 4", "D:a[] D:b[F:q=3 F:r=4]"},
    {"D a # a # b F z 1", "D:a[F:z=1]"},
    {"# x F y 1", "F:y=1"},
    {"D a D a", "D:a[] D:a[]"},
    // A size ends at the first byte that is not a digit, which is read as the next tag.
    {"F x 5D y", "F:x=5 D:y[]"},
    {"F x 12abc", "F:x=12"},
    {"F x 0x1F y 3", "F:x=0 F:y=3"},
    {"F x 007", "F:x=7"},
    {"D abc", "D:abc[]"},
    {"F x 12", "F:x=12"},
    // A size that cannot be read stops the load; the record still takes effect. (Sizes out of
    // range are in the table of sizes below.)
    {"F x abc F y 1", "F:x=0", betoltesVege::hibasMeret, 1},
    {"F a 9\n\n  F x y", "F:a=9 F:x=0", betoltesVege::hibasMeret, 3},
    {"F a 9 F x no-digits-here", "F:a=9 F:x=0", betoltesVege::hibasMeret, 1},
    {"F x - 5", "F:x=0", betoltesVege::hibasMeret, 1},
    {"F x -", "F:x=0", betoltesVege::hibasMeret, 1},
    {"F x +", "F:x=0", betoltesVege::hibasMeret, 1},
    // A record cut off by the end keeps what the buffers held: the previous name and size.
    {"F a 7\nF b", "F:a=7 F:b=7", betoltesVege::csonka, 2},
    {"F a 7\nF b  \n", "F:a=7 F:b=7", betoltesVege::csonka, 2},
    {"F", "F:=0", betoltesVege::csonka, 1},
    {"D a\nF", "D:a[] F:a=0", betoltesVege::csonka, 2},
    {"D", "D:[]", betoltesVege::csonka, 1},
    {"F a 3 D\n", "F:a=3 D:a[]", betoltesVege::csonka, 1},
    {"D a\n#", "D:a[]", betoltesVege::csonka, 2},
    {"D a # a\nD b\n\n#", "D:a[D:b[]]", betoltesVege::csonka, 4},
    {"# sec\nF", "F:sec=0", betoltesVege::csonka, 2},
    {"F a 7\n# s\nD", "F:a=7 D:s[]", betoltesVege::csonka, 3},
};

// Sizes read 32 and 64 bits wide: the same rules, each at its width. A sign negates modulo 2^32 or
// 2^64; a value past the range reads as the largest and ends the load at its record, line 1.
struct meretEset {
  std::string leiras;
  std::string fa32;
  bool hibas32;
  std::string fa64;
  bool hibas64;
};
const meretEset meretek[] = {
    {"F x +7", "F:x=7", false, "F:x=7", false},
    {"F x -0", "F:x=0", false, "F:x=0", false},
    {"F x -5", "F:x=4294967291", false, "F:x=18446744073709551611", false},
    {"F x -2147483648", "F:x=2147483648", false, "F:x=18446744071562067968", false},
    {"F x 2147483653", "F:x=2147483653", false, "F:x=2147483653", false},
    {"F x 4294967295", "F:x=4294967295", false, "F:x=4294967295", false},
    {"F x -4294967295", "F:x=1", false, "F:x=18446744069414584321", false},
    {"F x 4294967296 F y 1", "F:x=4294967295", true, "F:x=4294967296 F:y=1", false},
    {"F x -4294967296", "F:x=4294967295", true, "F:x=18446744069414584320", false},
    {"F x 9223372036854775808", "F:x=4294967295", true, "F:x=9223372036854775808", false},
    {"F x 18446744073709551615D y", "F:x=4294967295", true, "F:x=18446744073709551615 D:y[]",
     false},
    {"F x -18446744073709551615", "F:x=4294967295", true, "F:x=1", false},
    {"F x 18446744073709551616 F y 1", "F:x=4294967295", true, "F:x=18446744073709551615", true},
    {"F x -18446744073709551616", "F:x=4294967295", true, "F:x=18446744073709551615", true},
    {"F x 123456789012345678901234567890 F y 1", "F:x=4294967295", true, "F:x=18446744073709551615",
     true},
    {"F x 000000000000000000000000000005 F y 1", "F:x=5 F:y=1", false, "F:x=5 F:y=1", false},
    {"F a 5000000000 F b 6", "F:a=4294967295", true, "F:a=5000000000 F:b=6", false},
};

// Ways of sharing a load: windows and chunks so small that a chunk starts after every whitespace
// byte and a window ends within nearly every record, on several threads and on one.
const felosztas felosztasok[] = {
    {}, {1, 1, 1}, {3, 1, 3}, {16, 1, 4}, {16, 2, 2}, {1 << 20, 1, 8}, {1 << 20, 5, 3},
};

std::string felosztva(const felosztas& f) {
  return testing::PrintToString(f.ablak) + "/" + testing::PrintToString(f.darab) + "/" +
         testing::PrintToString(f.szalak);
}

// Loads from memory.
std::string betoltve(std::string_view leiras, betoltesVege& eredmeny, const felosztas& f = {},
                     szelesseg sz = szelesseg::bit32) {
  kimenet ki;
  fajlrendszer fs(ki);
  eredmeny = betolt(fs, leiras, f, sz);
  return fa(fs.fo());
}

// Loads from a regular file, each window read in pieces of `f.darab` bytes.
std::string fajlbol(const std::string& leiras, const felosztas& f, betoltesVege& eredmeny,
                    szelesseg sz = szelesseg::bit32) {
  ideiglenesFajl fajl(leiras);
  EXPECT_GE(fajl.fd(), 0);
  kimenet ki;
  fajlrendszer fs(ki);
  eredmeny = betolt(fs, fajl.fd(), f, sz);
  return fa(fs.fo());
}

std::string referenciaval(std::string_view leiras, betoltesVege& eredmeny,
                          szelesseg sz = szelesseg::bit32) {
  kimenet ki;
  fajlrendszer fs(ki);
  eredmeny = referenciaBetoltes(fs, leiras, sz);
  return fa(fs.fo());
}

TEST(Betoltes, Tablazat) {
  for (const eset& e : esetek) {
    SCOPED_TRACE(testing::PrintToString(e.leiras));
    betoltesVege eredmeny;
    for (const felosztas& f : felosztasok) {
      EXPECT_EQ(betoltve(e.leiras, eredmeny, f), e.fa) << felosztva(f);
      EXPECT_EQ(eredmeny.hogyan, e.hogyan) << felosztva(f);
      EXPECT_EQ(eredmeny.sor, e.sor) << felosztva(f);
      EXPECT_EQ(fajlbol(e.leiras, f, eredmeny), e.fa) << "from a file, " << felosztva(f);
      EXPECT_EQ(eredmeny.hogyan, e.hogyan);
      EXPECT_EQ(eredmeny.sor, e.sor);
    }
    EXPECT_EQ(referenciaval(e.leiras, eredmeny), e.fa);
    EXPECT_EQ(eredmeny.hogyan, e.hogyan);
    EXPECT_EQ(eredmeny.sor, e.sor);
  }
}

TEST(Betoltes, Meretek) {
  for (const meretEset& e : meretek) {
    SCOPED_TRACE(e.leiras);
    for (const szelesseg sz : {szelesseg::bit32, szelesseg::bit64}) {
      const bool hibas = sz == szelesseg::bit32 ? e.hibas32 : e.hibas64;
      const std::string& vart = sz == szelesseg::bit32 ? e.fa32 : e.fa64;
      const betoltesVege::allapot hogyan = hibas ? betoltesVege::hibasMeret : betoltesVege::teljes;
      SCOPED_TRACE(sz == szelesseg::bit32 ? "32 bits" : "64 bits");
      betoltesVege eredmeny;
      for (const felosztas& f : felosztasok) {
        EXPECT_EQ(betoltve(e.leiras, eredmeny, f, sz), vart) << felosztva(f);
        EXPECT_EQ(eredmeny.hogyan, hogyan) << felosztva(f);
        EXPECT_EQ(eredmeny.sor, hibas ? 1u : 0u) << felosztva(f);
        EXPECT_EQ(fajlbol(e.leiras, f, eredmeny, sz), vart) << "from a file, " << felosztva(f);
        EXPECT_EQ(eredmeny.hogyan, hogyan);
      }
      EXPECT_EQ(referenciaval(e.leiras, eredmeny, sz), vart);
      EXPECT_EQ(eredmeny.hogyan, hogyan);
    }
  }
}

// A second load says so on standard error and touches nothing, not even the file it names: one
// that loads, and one that cannot be opened.
TEST(Betoltes, MasodikFeltoltes) {
  ideiglenesFajl elso("F a 1"), masodik("F b 2");
  kimenet ki;
  fajlrendszer fs(ki);
  fs.feltolt(elso.ut());
  fs.feltolt(masodik.ut());
  fs.feltolt("/nincs/ilyen/fajl");
  EXPECT_EQ(ki.hibak(),
            "A falrendszer mar fel van toltve, nem irhato felul!\n"
            "A falrendszer mar fel van toltve, nem irhato felul!\n");
  EXPECT_EQ(ki.tartalom(), "");
  EXPECT_EQ(fa(fs.fo()), "F:a=1");
}

TEST(Betoltes, OlvasasiHiba) {
#if defined(_WIN32)
  GTEST_SKIP() << "a directory cannot be opened as a file here";
#else
  const int mappa = rendszer::megnyit("/");  // opens, but cannot be read
  ASSERT_GE(mappa, 0);
  kimenet ki;
  fajlrendszer fs(ki);
  EXPECT_EQ(betolt(fs, mappa).hogyan, betoltesVege::olvasasiHiba);
  rendszer::bezar(mappa);
#endif
}

// Descriptions drawn from the bytes that matter to the format, loaded by both loaders.
TEST(Betoltes, VeletlenLeirasokAReferenciaSzerint) {
  const std::string abc = "DDDFFF###  \n\t\v\f\r0123456789+-xab\0\xff"s;
  std::mt19937 gen(20261215);
  for (int i = 0; i < 20000; ++i) {
    std::string leiras(gen() % 64, ' ');
    for (char& c : leiras) c = abc[gen() % abc.size()];
    SCOPED_TRACE(testing::PrintToString(leiras));
    const szelesseg sz = i % 2 == 0 ? szelesseg::bit32 : szelesseg::bit64;
    betoltesVege vart, kapott;
    const std::string referencia = referenciaval(leiras, vart, sz);
    // Threads change which arena holds an entry, not what is read: most loads take one, which
    // keeps the test quick under the sanitizers.
    const unsigned szalak = i % 16 == 0 ? 2 + static_cast<unsigned>(gen() % 3) : 1;
    const felosztas f{1 + gen() % 32, 1 + gen() % 8, szalak};
    EXPECT_EQ(betoltve(leiras, kapott, f, sz), referencia) << felosztva(f);
    EXPECT_EQ(kapott.hogyan, vart.hogyan);
    EXPECT_EQ(kapott.sor, vart.sor);
    if (i % 16 == 0) {
      EXPECT_EQ(fajlbol(leiras, f, kapott, sz), referencia) << felosztva(f);
      EXPECT_EQ(kapott.hogyan, vart.hogyan);
    }
  }
}

// Long descriptions of mostly well-formed records, with the odd long name, long or signed size,
// run of whitespace or stray byte: most records are read on the fast path, the others and those
// that straddle a chunk or window go through the token functions one at a time.
TEST(Betoltes, HosszuLeirasokAReferenciaSzerint) {
  std::mt19937 gen(151220261);
  const auto nev = [&] {
    std::string n(gen() % 8 == 0 ? 20 + gen() % 60 : 1 + gen() % 20, 'x');
    // Bytes below a space that are not whitespace belong to names like any other.
    constexpr std::string_view betuk = "abcDF#.-_019\x01\x7f\xc3\x08\x0e\x1f\0"sv;
    for (char& c : n) c = betuk[gen() % betuk.size()];
    return n;
  };
  const auto feher = [&] {
    return std::string(" \n\t\r\v\f  \n\n").substr(gen() % 10, 1 + gen() % 2);
  };
  // Out of range once in a few thousand sizes, at either width: that ends the load. Read 64 bits
  // wide, one in sixteen needs more than 32 bits.
  szelesseg sz = szelesseg::bit32;
  const auto meret = [&] {
    if (gen() % 4000 == 0) return std::string("12345678901");
    if (gen() % 8000 == 0) return std::string("123456789012345678901");
    switch (gen() % 16) {
      case 0:
        return std::string("123456789");
      case 1:
        return "-" + std::to_string(gen() % 1000);
      case 2:
        return "+" + std::to_string(gen());
      case 3:
        return std::to_string(gen() % 100) + "x";
      case 4:
        if (sz == szelesseg::bit64) return std::to_string(std::uint64_t{gen()} << (gen() % 33));
        [[fallthrough]];
      default:
        return std::to_string(gen() % 100000);
    }
  };
  int teljesek = 0;
  for (int i = 0; i < 20; ++i) {
    sz = i % 2 == 0 ? szelesseg::bit32 : szelesseg::bit64;
    std::string leiras;
    while (leiras.size() < 200'000) {
      switch (gen() % 12) {
        case 0:
          leiras += "D" + feher() + nev();
          break;
        case 1:
          leiras += "#" + feher() + nev();
          break;
        case 2:
          leiras += gen() % 8 == 0 ? "q" : "";
          break;
        default:
          leiras += "F" + feher() + nev() + feher() + meret();
          break;
      }
      leiras += feher();
    }
    betoltesVege vart, kapott;
    const std::string referencia = referenciaval(leiras, vart, sz);
    teljesek += vart.hogyan == betoltesVege::teljes;
    EXPECT_EQ(betoltve(leiras, kapott, {}, sz), referencia);
    EXPECT_EQ(kapott.hogyan, vart.hogyan);
    EXPECT_EQ(kapott.sor, vart.sor);
    const felosztas f{1000 + gen() % 50000, 10 + gen() % 5000,
                      1 + static_cast<unsigned>(gen() % 8)};
    EXPECT_EQ(fajlbol(leiras, f, kapott, sz), referencia) << felosztva(f);
    EXPECT_EQ(kapott.hogyan, vart.hogyan);
    EXPECT_EQ(kapott.sor, vart.sor);
  }
  // Some loads stop early, but not all of them near the start.
  EXPECT_GT(teljesek, 0);
}

// Words that are each a tag and a name keep the readings of a chunk that starts among them apart
// for longer than they are read in step: runs of thousands, then records that settle it and fill
// every directory queued, a malformed size last, whose line the load reports.
TEST(Betoltes, TagokSorozataAReferenciaSzerint) {
  for (const std::string_view szavak : {"D ", "D\n", "D # ", "# D\n", "D D\n# "}) {
    for (const int n : {600, 5001}) {
      std::string leiras;
      for (int i = 0; i < n; ++i) leiras += szavak;
      leiras += "F a 1\nD d\n";
      for (int i = 0; i <= n; ++i) leiras += "# b F c 2\n";
      leiras += "F f x\n";
      SCOPED_TRACE(testing::PrintToString(szavak) + " x" + std::to_string(n));
      betoltesVege vart, kapott;
      const std::string referencia = referenciaval(leiras, vart);
      ASSERT_EQ(vart.hogyan, betoltesVege::hibasMeret);
      // Chunks of a few thousand bytes, which hold more words than are read in step, on several
      // threads.
      for (const felosztas& f :
           {felosztas{}, felosztas{8192, 2048, 4}, felosztas{65536, 1500, 3}}) {
        EXPECT_EQ(betoltve(leiras, kapott, f), referencia) << felosztva(f);
        EXPECT_EQ(kapott.sor, vart.sor) << felosztva(f);
        EXPECT_EQ(fajlbol(leiras, f, kapott), referencia) << "from a file, " << felosztva(f);
        EXPECT_EQ(kapott.sor, vart.sor) << felosztva(f);
      }
    }
  }
}

// Records of every length around the 64 bytes that the fast path reads at once: names of 1 to 66
// bytes, sizes of 1 to 9 digits, each separator a space, a newline or a tab in turn. Where a name
// or a size ends decides which way a record is read, and the lines must be counted the same either
// way: the description ends with a malformed size, whose line the load reports.
TEST(Betoltes, RekordokAGyorsUtHataran) {
  const std::string_view elvalasztok = " \n\t";
  std::string leiras;
  int i = 0;
  for (std::size_t hossz = 1; hossz <= 66; ++hossz) {
    for (int jegyek = 1; jegyek <= 9; ++jegyek) {
      const auto el = [&] { return elvalasztok[static_cast<std::size_t>(i++) % 3]; };
      const std::string nev(hossz, static_cast<char>('a' + jegyek));
      leiras += "F";
      leiras += el();
      leiras += nev;
      leiras += el();
      leiras += std::string("123456789").substr(0, static_cast<std::size_t>(jegyek));
      leiras += el();
      leiras += jegyek % 3 == 0 ? "D" : "#";
      leiras += el();
      leiras += nev;
      leiras += el();
    }
  }
  leiras += "F vege x\nF utana 1\n";
  betoltesVege vart, kapott;
  const std::string referencia = referenciaval(leiras, vart);
  ASSERT_EQ(vart.hogyan, betoltesVege::hibasMeret);
  EXPECT_EQ(betoltve(leiras, kapott), referencia);
  EXPECT_EQ(kapott.hogyan, vart.hogyan);
  EXPECT_EQ(kapott.sor, vart.sor);
  EXPECT_EQ(fajlbol(leiras, {4096, 100, 4}, kapott), referencia);
  EXPECT_EQ(kapott.hogyan, vart.hogyan);
  EXPECT_EQ(kapott.sor, vart.sor);
}

// A name larger than any block the arena would take next gets a block of its own, and the
// entries after it go on in ordinary blocks.
TEST(Betoltes, HosszuNev) {
  const std::string hosszu(3 << 20, 'n');
  kimenet ki;
  fajlrendszer fs(ki);
  ASSERT_EQ(betolt(fs, "F a 1 D " + hosszu + " F b 2").hogyan, betoltesVege::teljes);
  EXPECT_EQ(fa(fs.fo()), "F:a=1 D:" + hosszu + "[] F:b=2");
}

// Depth is the description's to choose: far deeper than a recursive walk could go.
TEST(Betoltes, MelyLanc) {
  constexpr int melyseg = 1'000'000;
  std::string leiras;
  for (int i = 0; i < melyseg; ++i) leiras += "D d # d ";
  leiras += "F f 3";
  kimenet ki;
  fajlrendszer fs(ki);
  ASSERT_EQ(betolt(fs, leiras).hogyan, betoltesVege::teljes);
  EXPECT_EQ(fs.getTotalSize(), 3);
  std::string_view kimenet = ki.tartalom();
  EXPECT_EQ(std::count(kimenet.begin(), kimenet.end(), '*'), 5 * (melyseg + 1));
  EXPECT_TRUE(kimenet.starts_with("\n*****TESZT: d konyvtar total merete=3\n"));
  EXPECT_TRUE(kimenet.ends_with("\n*****TESZT: \\ konyvtar total merete=3\n"));
}

TEST(Betoltes, SzelesGyoker) {
  constexpr int szelesseg = 1'000'000;
  std::string leiras;
  for (int i = 0; i < szelesseg; ++i) leiras += "F f" + std::to_string(i) + " 4295\n";
  kimenet ki;
  fajlrendszer fs(ki);
  ASSERT_EQ(betolt(fs, leiras).hogyan, betoltesVege::teljes);
  // 4295 * 1000000, shown modulo 2^32 as 32704.
  EXPECT_EQ(fs.getAktSize(), 4'295'000'000);
  EXPECT_EQ(ki.tartalom(),
            "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 1000000 osszmeretuk: 32704\n");
}

}  // namespace
