// The three reports of a directory, byte for byte, over trees loaded from small descriptions.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "betolto.h"
#include "class.h"
#include "ideiglenes.h"
#include "jelentes.h"
#include "referencia.h"

namespace {

using namespace std::string_literals;

struct eset {
  std::string leiras;
  std::string listazas;     // listazAkt()
  std::string statisztika;  // getAktSize()
  std::int64_t aktMeret;
  std::string nyomkovetes;  // getTotalSize()
  std::int64_t teljesMeret;
  szelesseg sz = szelesseg::bit32;  // how wide sizes are read and shown
};

const eset esetek[] = {
    {"D docs\nF a.txt 100\nD src\n# docs\nF readme 20\n# src\nD lib\nF prog 300\n# lib\nF x 5\n",
     "Directory neve: \\\nTartalma:\nD docs\nF a.txt\t100\nD src\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 2\nFajlok szama: 1 osszmeretuk: 100\n", 100,
     "\n*****TESZT: docs konyvtar total merete=20\n"
     "\n*****TESZT: lib konyvtar total merete=5\n"
     "\n*****TESZT: src konyvtar total merete=305\n"
     "\n*****TESZT: \\ konyvtar total merete=425\n",
     425},
    {"", "Directory neve: \\\nTartalma:\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 0 osszmeretuk: 0\n", 0,
     "\n*****TESZT: \\ konyvtar total merete=0\n", 0},
    // Signed where the report is signed, unsigned in the trace line; the sizes are kept whole.
    {"F big 2147483653", "Directory neve: \\\nTartalma:\nF big\t-2147483643\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 1 osszmeretuk: -2147483643\n",
     2147483653, "\n*****TESZT: \\ konyvtar total merete=2147483653\n", 2147483653},
    // Sums are shown modulo 2^32.
    {"F a 4294967295 F b 2 F c -1", "Directory neve: \\\nTartalma:\nF a\t-1\nF b\t2\nF c\t-1\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 3 osszmeretuk: 0\n", 8589934592,
     "\n*****TESZT: \\ konyvtar total merete=0\n", 8589934592},
    // Read and shown 64 bits wide: whole, signed and unsigned where the 32-bit report shows them,
    // and past 2^63 read as signed as the 32-bit report reads past 2^31.
    {"F a 5000000000 F b 6000000000",
     "Directory neve: \\\nTartalma:\nF a\t5000000000\nF b\t6000000000\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 2 osszmeretuk: 11000000000\n",
     11000000000, "\n*****TESZT: \\ konyvtar total merete=11000000000\n", 11000000000,
     szelesseg::bit64},
    {"F x -5", "Directory neve: \\\nTartalma:\nF x\t-5\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 1 osszmeretuk: -5\n", -5,
     "\n*****TESZT: \\ konyvtar total merete=18446744073709551611\n", -5, szelesseg::bit64},
    {"F a 9223372036854775808 D d # d F b 1 F c 4294967296",
     "Directory neve: \\\nTartalma:\nF a\t-9223372036854775808\nD d\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 1\nFajlok szama: 1 osszmeretuk: -9223372036854775808\n",
     INT64_MIN,
     "\n*****TESZT: d konyvtar total merete=4294967297\n"
     "\n*****TESZT: \\ konyvtar total merete=9223372041149743105\n",
     -9223372032559808511, szelesseg::bit64},
    // A directory's direct size leaves out what its subdirectories hold; its total does not.
    {"D a D b # a F x 7 # b D c # c F y 8", "Directory neve: \\\nTartalma:\nD a\nD b\n",
     "Konyvtar neve:\\\nAlkonyvtarak szama: 2\nFajlok szama: 0 osszmeretuk: 0\n", 0,
     "\n*****TESZT: a konyvtar total merete=7\n"
     "\n*****TESZT: c konyvtar total merete=8\n"
     "\n*****TESZT: b konyvtar total merete=8\n"
     "\n*****TESZT: \\ konyvtar total merete=15\n",
     15},
};

// Each report in turn over one load, each compared with what it added to the output.
TEST(Riport, Tablazat) {
  for (const eset& e : esetek) {
    SCOPED_TRACE(e.leiras);
    kimenet ki;
    ki.meretek(e.sz);
    fajlrendszer fs(ki);
    betolt(fs, e.leiras, {}, e.sz);
    auto ujabban = [&ki, eddig = std::size_t{0}]() mutable {
      const std::string_view uj = ki.tartalom().substr(eddig);
      eddig = ki.tartalom().size();
      return std::string(uj);
    };
    fs.listazAkt();
    EXPECT_EQ(ujabban(), e.listazas);
    EXPECT_EQ(fs.getAktSize(), e.aktMeret);
    EXPECT_EQ(ujabban(), e.statisztika);
    EXPECT_EQ(fs.getTotalSize(), e.teljesMeret);
    EXPECT_EQ(ujabban(), e.nyomkovetes);
  }
}

// Shown 32 bits wide, the root's direct size and the tree's total each say on standard error when
// the number shown is not their value, and only then: on both sides of 2^31 and 2^32, and where
// only a directory's total within the tree wraps. Shown 64 bits wide, nothing is said.
TEST(Riport, HaAMeretNemLatszik) {
  const auto sor = [](std::string_view mi, std::string_view v, bool negativ) {
    return "fajlrendszer: " + std::string(mi) + " " + std::string(v) + " bytes; sizes of " +
           (negativ ? "2147483648 and more are shown negative"
                    : "4294967296 and more are shown modulo 2^32") +
           " (--wide shows them whole)\n";
  };
  const auto mindketto = [&](std::string_view v, bool negativ) {
    return sor("the root's files hold", v, negativ) + sor("the tree holds", v, negativ);
  };
  const struct {
    std::string leiras;
    std::string hibak;
  } figyelmeztetesek[] = {
      {"F a 2147483647", ""},
      {"F a 2147483647 D d # d F b 1", sor("the tree holds", "2147483648", true)},
      {"F a 2147483648", mindketto("2147483648", true)},
      {"F a 4294967295", mindketto("4294967295", true)},
      {"F a -1", mindketto("4294967295", true)},
      {"F a 4294967295 F b 1", mindketto("4294967296", false)},
      {"F a 4294967295 F b 4294967295 F c 2", mindketto("8589934592", false)},
      {"D d # d F a 4000000000 F b 300000000", sor("the tree holds", "4300000000", false)},
      {"D d D e # d F a 3000000000 F b 3000000000 # e F c 7",
       sor("the tree holds", "6000000007", false)},
      {"F a 2000000000 D d # d F b 2000000000 F c 300000000",
       sor("the tree holds", "4300000000", false)},
  };
  for (const auto& e : figyelmeztetesek) {
    SCOPED_TRACE(e.leiras);
    for (const szelesseg sz : {szelesseg::bit32, szelesseg::bit64}) {
      kimenet ki;
      ki.meretek(sz);
      fajlrendszer fs(ki);
      betolt(fs, e.leiras, {}, sz);
      jelentes(fs, ki);
      EXPECT_EQ(ki.hibak(), sz == szelesseg::bit32 ? e.hibak : "");
    }
  }
}

TEST(Riport, KerdesekBetoltesElott) {
  kimenet ki;
  fajlrendszer fs(ki);
  fs.listazAkt();
  EXPECT_EQ(fs.getAktSize(), 0);
  EXPECT_EQ(fs.getTotalSize(), 0);
  EXPECT_EQ(ki.tartalom(),
            "Directory neve: \\\nTartalma:\n"
            "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 0 osszmeretuk: 0\n"
            "\n*****TESZT: \\ konyvtar total merete=0\n");
}

TEST(Riport, NevekBajtonkent) {
  kimenet ki;
  fajlrendszer fs(ki);
  betolt(fs, "F \xff\x01\0x 1"s);
  EXPECT_EQ(fs.fo().tartalma().begin()->getNev(), "\xff\x01\0x"s);
  fs.listazAkt();
  EXPECT_EQ(ki.tartalom(), "Directory neve: \\\nTartalma:\nF \xff\x01\0x\t1\n"s);
}

// Names of every length up to well past the short ones that lines copy in one move, in enough
// entries that the lines also straddle the end of the output buffer on their way to a file.
TEST(Riport, NevekMindenHosszal) {
  std::string leiras, listazas = "Directory neve: \\\nTartalma:\n", nyomkovetes;
  std::uint32_t osszes = 0;
  constexpr int darab = 3000;
  // Every byte of a name tells where it stands, so that a piece copied to the wrong place shows.
  auto nev = [](char elotag, int i) {
    std::string n(1, elotag);
    for (int k = 0; k < i % 70; ++k) n += static_cast<char>('a' + (i + k) % 26);
    return n;
  };
  for (int i = 0; i < darab; ++i) {
    leiras += "D " + nev('d', i) + "\nF " + nev('f', i) + " " + std::to_string(i) + "\n";
    listazas += "D " + nev('d', i) + "\nF " + nev('f', i) + "\t" + std::to_string(i) + "\n";
    osszes += 2 * static_cast<std::uint32_t>(i);
  }
  for (int i = 0; i < darab; ++i) {
    leiras += "# " + nev('d', i) + "\nF x " + std::to_string(i) + "\n";
    nyomkovetes +=
        "\n*****TESZT: " + nev('d', i) + " konyvtar total merete=" + std::to_string(i) + "\n";
  }
  nyomkovetes += "\n*****TESZT: \\ konyvtar total merete=" + std::to_string(osszes) + "\n";

  ideiglenesFajl f;
  ASSERT_GE(f.fd(), 0);
  {
    kimenet ki(f.fd(), false);
    fajlrendszer fs(ki);
    ASSERT_EQ(betolt(fs, leiras).hogyan, betoltesVege::teljes);
    fs.listazAkt();
    fs.getTotalSize();
    ASSERT_TRUE(ki.urit());
  }
  const std::string kiirt = f.tartalma();
  ASSERT_GT(kiirt.size(), 2u * 64 * 1024);
  EXPECT_TRUE(kiirt == listazas + nyomkovetes);
}

// Random trees, from chains to bushes, large enough that their directories lie in several blocks of
// memory, far apart and in either order: the walk writes what a plain walk with a frame per level
// writes.
TEST(Riport, BejarasAReferenciaSzerint) {
  std::mt19937 gen(20261216);
  for (const unsigned lancban : {0u, 50u, 90u, 99u}) {
    SCOPED_TRACE(lancban);
    // Half the trees have sizes of up to 2^40, read and shown 64 bits wide.
    const szelesseg sz = lancban == 50 || lancban == 99 ? szelesseg::bit64 : szelesseg::bit32;
    const unsigned eltolas = sz == szelesseg::bit32 ? 0 : 8;
    // Each entry joins the newest directory `lancban` times in a hundred, else any directory.
    std::vector<std::vector<int>> tartalom(1);
    std::vector<std::string> sorok(1);
    std::vector<int> konyvtarak{0};
    for (int i = 1; i < 300'000; ++i) {
      const int szulo =
          gen() % 100 < lancban ? konyvtarak.back() : konyvtarak[gen() % konyvtarak.size()];
      const bool konyvtar = gen() % 3 == 0;
      const std::string nev(gen() % 200 == 0 ? 130 + gen() % 40 : 1 + gen() % 20,
                            static_cast<char>('a' + gen() % 26));
      sorok.push_back(konyvtar
                          ? "D " + nev
                          : "F " + nev + " " + std::to_string(std::uint64_t{gen()} << eltolas));
      tartalom[static_cast<std::size_t>(szulo)].push_back(i);
      tartalom.emplace_back();
      if (konyvtar) konyvtarak.push_back(i);
    }
    // The description fills directories in the order they were declared, from the root on.
    std::string leiras;
    std::vector<int> sor{0};
    for (std::size_t k = 0; k < sor.size(); ++k) {
      const int d = sor[k];
      if (d != 0) leiras += "# " + sorok[static_cast<std::size_t>(d)].substr(2) + "\n";
      for (const int e : tartalom[static_cast<std::size_t>(d)]) {
        leiras += sorok[static_cast<std::size_t>(e)] + "\n";
        if (sorok[static_cast<std::size_t>(e)][0] == 'D') sor.push_back(e);
      }
    }
    kimenet ki;
    ki.meretek(sz);
    fajlrendszer fs(ki);
    ASSERT_EQ(betolt(fs, leiras, {}, sz).hogyan, betoltesVege::teljes);
    fs.getTotalSize();
    EXPECT_TRUE(ki.tartalom() == nyomkovetes(fs.fo(), sz));
  }
}

// The reports only read the tree: two threads that each ask all three questions of the same tree at
// once, into their own output, both write exactly what one thread alone writes. The
// ThreadSanitizer build checks that nothing is shared that should not be.
TEST(Riport, KetSzalEgyszerre) {
  std::string leiras;
  for (int i = 0; i < 2000; ++i)
    leiras += "D d" + std::to_string(i) + " F f " + std::to_string(i) + " ";
  for (int i = 0; i < 2000; ++i) leiras += "# d" + std::to_string(i) + " D e # e F g 1 ";
  kimenet ki;
  fajlrendszer fs(ki);
  ASSERT_EQ(betolt(fs, leiras).hogyan, betoltesVege::teljes);
  const auto kerdez = [&fs](kimenet& k) {
    fs.fo().listaz(k);
    fs.fo().getMeret(k);
    fs.fo().getTotalSize(k);
  };
  kimenet egyedul;
  kerdez(egyedul);
  kimenet elso, masodik;
  std::thread t([&] { kerdez(elso); });
  kerdez(masodik);
  t.join();
  EXPECT_TRUE(elso.tartalom() == egyedul.tartalom());
  EXPECT_TRUE(masodik.tartalom() == egyedul.tartalom());
}

}  // namespace
