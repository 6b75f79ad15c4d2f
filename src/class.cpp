// The entries' storage and the file system; see class.h. The reports, with the questions that the
// file system answers with them, are in riport.cpp and bejaras.cpp (the total-size walk), the load
// in betolto.cpp.
#include "class.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "bitek.h"

static_assert(sizeof(bejegyzes) == elrendezes::fej + sizeof(void*) - 1 &&
                  sizeof(file) == sizeof(bejegyzes) && sizeof(directory) == sizeof(bejegyzes),
              "a kind's fields lie after the name, where the layout puts them, not in the object");

bejegyzes::bejegyzes(tagasNev nev, tipus t, bool szelesMeret) : _konyvtar(t == D ? 1 : 0) {
  static_assert(
      elrendezes::fej + bitek::rovidNev <= elrendezes::meret(false, 0) + arena::utanaOlvashato,
      "the move of a short name may write past the entry's room, the arena's newest");
  const std::size_t n = nev.nev.size();
  char* p = szoba() + elrendezes::fej;
  const bool hosszu = elrendezes::hosszuAlak(n, szelesMeret);
  if (!hosszu) {
    _rovidNev = static_cast<std::uint8_t>(n) & elrendezes::hosszuNev;
  } else {
    _rovidNev = elrendezes::hosszuNev;
    const auto szo = static_cast<std::uint32_t>(n) | (szelesMeret ? elrendezes::szelesMeretJel : 0);
    std::memcpy(p, &szo, sizeof szo);
  }
  bitek::nevetMasol(szoba() + elrendezes::nevKezdete(hosszu), nev.nev.data(), n);
}

void fajlrendszer::ujFutam(const directory& hova) {
  if (hova.darab() != 0) throw std::logic_error("a directory's entries are created in one go");
  _futamKonyvtara = &hova;
}

directory* fajlrendszer::ujKonyvtar(directory& hova, tagasNev nev) {
  futamba(hova);
  auto* d = new (_tar.uj(helye(bejegyzes::D, nev.nev))) directory(nev);
  hova.hozzaad(d);
  return d;
}

file* fajlrendszer::ujFajl(directory& hova, tagasNev nev, std::uint64_t meret) {
  futamba(hova);
  auto* f = new (_tar.uj(helye(bejegyzes::F, nev.nev, file::szeles(meret)))) file(nev, meret);
  hova.hozzaad(f);
  return f;
}

fajlrendszer::epito fajlrendszer::ujEpito() {
  _tarak.push_back(std::make_unique<arena>(_forras));
  return epito(*_tarak.back());
}

void fajlrendszer::futamotAd(directory& d, const bejegyzes* elso, std::uint64_t darab) {
  // No run of entries that memory could hold is that long; a count that wrapped would lose them.
  if (darab > UINT32_MAX) throw std::bad_alloc();
  d.mezotIr(directory::elsoMezo, elso);
  d.mezotIr(directory::darabMezo, static_cast<std::uint32_t>(darab));
}

namespace {

// `nev` in storage that leaves room after it: a short name is copied into `masolat` first.
tagasNev tagasan(std::string_view nev, std::array<char, bitek::rovidNev>& masolat) {
  if (nev.size() > masolat.size()) return {nev};
  std::copy(nev.begin(), nev.end(), masolat.begin());
  return {{masolat.data(), nev.size()}};
}

}  // namespace

fajlrendszer::fajlrendszer(kimenet& ki) : _ki(ki), _fo(gyoker()), _akt(_fo) {}

directory* fajlrendszer::gyoker() {
  std::array<char, bitek::rovidNev> masolat{};
  const tagasNev nev = tagasan("\\", masolat);
  return new (_tar.uj(helye(bejegyzes::D, nev.nev))) directory(nev);
}

directory* fajlrendszer::ujKonyvtar(directory& hova, std::string_view nev) {
  std::array<char, bitek::rovidNev> masolat{};
  return ujKonyvtar(hova, tagasan(nev, masolat));
}

file* fajlrendszer::ujFajl(directory& hova, std::string_view nev, std::uint64_t meret) {
  std::array<char, bitek::rovidNev> masolat{};
  return ujFajl(hova, tagasan(nev, masolat), meret);
}
