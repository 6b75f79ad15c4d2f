// The entries' storage and reports, and the file system's questions; see class.h.
#include "class.h"

#include <algorithm>
#include <deque>
#include <new>

#include "bitek.h"

static_assert(sizeof(file) <= 16 && sizeof(directory) <= 16,
              "an entry's fields and name are stored past the object, in the room `helye` counts");

bejegyzes::bejegyzes(std::string_view nev, tipus t) : _konyvtar(t == D ? 1 : 0) {
  char* p = reinterpret_cast<char*>(this) + fejMeret;
  if (nev.size() < hosszuNev) {
    _rovidNev = static_cast<std::uint8_t>(nev.size()) & hosszuNev;
  } else {
    _rovidNev = hosszuNev;
    const auto hossz = static_cast<std::uint32_t>(nev.size());
    std::memcpy(p, &hossz, sizeof hossz);
    p += sizeof hossz;
  }
  bitek::rovidMasol(p, nev.data(), nev.size());
}

void directory::hozzaad(bejegyzes* b) {
  const std::uint32_t darab = mezo<std::uint32_t>(darabHelye);
  // No run of entries that memory could hold is that long; a count that wrapped would lose them.
  if (darab == UINT32_MAX) throw std::bad_alloc();
  if (darab == 0) mezotIr(elsoHelye, static_cast<const bejegyzes*>(b));
  mezotIr(darabHelye, darab + 1);
}

std::int32_t directory::getMeret(kimenet& ki) const {
  std::uint32_t s = 0, cf = 0, cd = 0;
  for (const bejegyzes& b : tartalma()) {
    if (b.konyvtar()) {
      ++cd;
    } else {
      s += static_cast<std::uint32_t>(static_cast<const file&>(b).meret());
      ++cf;
    }
  }
  ki.ir("Konyvtar neve:");
  ki.ir(nev());
  ki.sorvege();
  ki.ir("Alkonyvtarak szama: ");
  ki.elojeles(static_cast<std::int32_t>(cd));
  ki.sorvege();
  ki.ir("Fajlok szama: ");
  ki.elojeles(static_cast<std::int32_t>(cf));
  ki.ir(" osszmeretuk: ");
  ki.elojeles(static_cast<std::int32_t>(s));
  ki.sorvege();
  return static_cast<std::int32_t>(s);
}

// The trace line of a directory, put together in the output buffer at once: the walk writes one
// for every directory of the tree.
static void nyomvonal(kimenet& ki, std::string_view nev, std::uint32_t osszeg) {
  constexpr std::string_view eleje = "\n*****TESZT: ", kozepe = " konyvtar total merete=";
  char* p = ki.sor(eleje.size() + nev.size() + kozepe.size() + kimenet::szamHelye);
  p = std::copy(eleje.begin(), eleje.end(), p);
  bitek::rovidMasol(p, nev.data(), nev.size());
  p += nev.size();
  p = std::copy(kozepe.begin(), kozepe.end(), p);
  ki.lezar(kimenet::elojelNelkul(p, osszeg));
}

// The walk goes down the tree and back up with a stack of its own, one level per directory on the
// path from where it started to where it stands, rather than by recursion: the description may
// nest directories ten million deep.
std::int32_t directory::getTotalSize(kimenet& ki) const {
  // A directory around the one the walk is in: how many of its entries are left, from the one the
  // walk is in on, and its sum so far.
  struct szint {
    const directory* d;
    std::uint32_t maradt;
    std::uint32_t osszeg;
  };
  static_assert(sizeof(szint) <= 16, "the walk keeps at most 16 bytes per level of depth");
  std::deque<szint> kulso;
  const directory* d = this;
  tartalom::iterator b = tartalma().begin();
  std::uint32_t s = 0;
  // Post order: a directory's trace line follows those of everything below it, and siblings come
  // in order.
  for (;;) {
    if (b == tartalom::iterator()) {
      nyomvonal(ki, d->nev(), s);
      if (kulso.empty()) return static_cast<std::int32_t>(s);
      const szint fel = kulso.back();
      kulso.pop_back();
      b = tartalom::iterator(d, fel.maradt);
      d = fel.d;
      s += fel.osszeg;
    } else if (b->konyvtar()) {
      const auto& al = static_cast<const directory&>(*b);
      kulso.push_back({d, b.maradt(), s});
      d = &al;
      b = al.tartalma().begin();
      s = 0;
      continue;
    } else {
      s += static_cast<std::uint32_t>(static_cast<const file&>(*b).meret());
    }
    ++b;
  }
}

void directory::listaz(kimenet& ki) const {
  ki.ir("Directory neve: ");
  ki.ir(nev());
  ki.ir("\nTartalma:\n");
  for (const bejegyzes& b : tartalma()) {
    // Each line is put together in the output buffer at once: a root may hold millions of entries.
    const std::string_view n = b.nev();
    char* p = ki.sor(2 + n.size() + 1 + kimenet::szamHelye);
    *p++ = b.konyvtar() ? 'D' : 'F';
    *p++ = ' ';
    bitek::rovidMasol(p, n.data(), n.size());
    p += n.size();
    if (!b.konyvtar()) {
      *p++ = '\t';
      p = kimenet::elojeles(p, static_cast<const file&>(b).meret());
    }
    ki.lezar(p);
  }
}

fajlrendszer::fajlrendszer(kimenet& ki) : _ki(ki), _fo(ujKonyvtar("\\")), _akt(_fo) {}

void* fajlrendszer::helyet(bejegyzes::tipus t, std::string_view nev) {
  // An entry records its name's length in 32 bits; memory could not hold a longer name anyway.
  if (nev.size() > UINT32_MAX) throw std::bad_alloc();
  return _tar.uj(bejegyzes::helye(t, nev.size()));
}

directory* fajlrendszer::ujKonyvtar(std::string_view nev) {
  return new (helyet(bejegyzes::D, nev)) directory(nev);
}

file* fajlrendszer::ujFajl(std::string_view nev, std::uint32_t meret) {
  return new (helyet(bejegyzes::F, nev)) file(nev, meret);
}

bool fajlrendszer::betoltesKezdete() {
  if (!_ures) return false;
  _ures = false;
  return true;
}

std::int32_t fajlrendszer::getTotalSize() const { return _fo->getTotalSize(_ki); }

std::int32_t fajlrendszer::getAktSize() const {
  const bejegyzes& akt = *_akt;
  return akt.getMeret(_ki);
}

void fajlrendszer::listazAkt() const { _akt->listaz(_ki); }
