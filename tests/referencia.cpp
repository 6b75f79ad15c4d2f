// The reference loader and the tree dump; see referencia.h.
#include "referencia.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <queue>
#include <sstream>
#include <vector>

// A stream-based loader builds a tree from a description, and two walks turn a tree into text that
// other code can be compared with. The loader fills one directory at a time and takes the next
// from a queue, in the order they were declared. Both walks keep their path on an explicit vector,
// so deep chains do not use up the call stack. The assertions pin the widths of the extracted
// types, on which wrapping and overflow of sizes depend.
static_assert(sizeof(unsigned) == sizeof(std::uint32_t));
static_assert(sizeof(unsigned long long) == sizeof(std::uint64_t));

namespace {

// `Meret` is the unsigned type that sizes are extracted as.
template <typename Meret>
betoltesVege betoltes(fajlrendszer& fs, std::string_view adat) {
  std::istringstream is{std::string(adat)};
  char c;
  std::string nev;
  Meret meret = 0;
  std::queue<directory*> varo;
  directory* akt = &fs.fo();
  while (is >> c) {
    // Where the load stopped: the line on which the record's tag stands.
    const auto hol = static_cast<std::ptrdiff_t>(is.tellg()) - 1;
    const auto megallt = [&](betoltesVege::allapot vege) {
      return betoltesVege{
          vege, 1 + static_cast<std::uint64_t>(std::count(adat.begin(), adat.begin() + hol, '\n'))};
    };
    if (c == 'D') {
      is >> nev;
      // The entry is added before the stream is checked, so a cut-off record still leaves one.
      // When no name follows at all, the extraction leaves `nev` as it was: "D a D" makes two
      // directories named a.
      varo.push(fs.ujKonyvtar(*akt, nev));
      if (!is) return megallt(betoltesVege::csonka);
    } else if (c == 'F') {
      is >> nev;
      // Skipping whitespace first tells a size cut off by the end from one that is malformed;
      // the extraction that follows skips it anyway.
      const bool nincsMeret = !is || (is >> std::ws).eof();
      is >> meret;
      // A missing size leaves `meret` from the record before, so "F a 5 F b" gives b 5 as well; a
      // malformed one such as `x` stores 0.
      fs.ujFajl(*akt, nev, meret);
      if (nincsMeret) return megallt(betoltesVege::csonka);
      if (!is) return megallt(betoltesVege::hibasMeret);
    } else if (c == '#') {
      is >> nev;
      // The name just read is not compared with anything: the queue alone picks the directory.
      // With nothing waiting, the current one stays.
      if (!varo.empty()) {
        akt = varo.front();
        varo.pop();
      }
      if (!is) return megallt(betoltesVege::csonka);
    }
  }
  return {};
}

void nevet(std::string& ki, std::string_view nev) {
  for (const char c : nev) {
    // Where char is signed, a byte such as FF would be negative and print as more than two hex
    // digits.
    const auto b = static_cast<unsigned char>(c);
    if (b <= ' ' || b >= 0x7f || c == '[' || c == ']' || c == '=' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      ki += hex;
    } else {
      ki += c;
    }
  }
}

}  // namespace

betoltesVege referenciaBetoltes(fajlrendszer& fs, std::string_view adat, szelesseg sz) {
  return sz == szelesseg::bit32 ? betoltes<unsigned>(fs, adat)
                                : betoltes<unsigned long long>(fs, adat);
}

std::string fa(const directory& d) {
  std::string ki;
  // Each level: the next entry of its directory to dump.
  std::vector<directory::tartalom::iterator> verem{d.tartalma().begin()};
  while (!verem.empty()) {
    auto& kov = verem.back();
    // A default-constructed iterator marks the end of a directory's entries.
    if (kov == directory::tartalom::iterator()) {
      verem.pop_back();
      // The starting directory opened no bracket, so its end closes none.
      if (!verem.empty()) ki += ']';
      continue;
    }
    // Step on before the push below, which may move the vector's elements and leave `kov`
    // dangling.
    const bejegyzes* b = &*kov++;
    // Names have their own `[` escaped, so one at the end of the text can only be an opened
    // directory, whose first entry takes no blank.
    if (!ki.empty() && ki.back() != '[') ki += ' ';
    if (b->getTip() == bejegyzes::D) {
      ki += "D:";
      nevet(ki, b->nev());
      ki += '[';
      const auto* alkonyvtar = static_cast<const directory*>(b);
      verem.push_back(alkonyvtar->tartalma().begin());
    } else {
      ki += "F:";
      nevet(ki, b->nev());
      ki += '=' + std::to_string(static_cast<const file*>(b)->meret());
    }
  }
  return ki;
}

std::string nyomkovetes(const directory& d, szelesseg meretek) {
  struct szint {
    const directory* d;
    directory::tartalom::iterator kov;
    std::uint64_t osszeg;
  };
  std::string ki;
  std::vector<szint> verem{{&d, d.tartalma().begin(), 0}};
  while (!verem.empty()) {
    szint& sz = verem.back();
    if (sz.kov == directory::tartalom::iterator()) {
      const std::uint64_t osszeg = sz.osszeg;
      // Only the number shown is cut to the width; the parent receives the full sum. At 32 bits a
      // total of 4294967297 prints as 1.
      ki += "\n*****TESZT: " + std::string(sz.d->nev()) +
            " konyvtar total merete=" + std::to_string(osszeg & legnagyobbMeret(meretek)) + "\n";
      verem.pop_back();
      if (!verem.empty()) verem.back().osszeg += osszeg;
      continue;
    }
    const bejegyzes& b = *sz.kov++;
    if (b.konyvtar()) {
      const auto& alkonyvtar = static_cast<const directory&>(b);
      // The push may move the frames, so `sz` must not be used after it.
      verem.push_back({&alkonyvtar, alkonyvtar.tartalma().begin(), 0});
    } else {
      sz.osszeg += static_cast<const file&>(b).meret();
    }
  }
  return ki;
}
