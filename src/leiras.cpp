// Refilling and the general token cases of the description reader; see leiras.h.
#include "leiras.h"

#include <algorithm>
#include <cerrno>

#include "rendszer.h"

olvaso::olvaso(std::string_view adat, szelesseg sz)
    : _p(adat.data()), _vege(adat.data() + adat.size()), _legnagyobb(legnagyobbMeret(sz)) {}

olvaso::olvaso(int fd, std::size_t blokk, szelesseg sz)
    : _p(nullptr),
      _vege(nullptr),
      _legnagyobb(legnagyobbMeret(sz)),
      _fd(fd),
      _blokk(blokk),
      _puffer(new char[blokk]) {}

// Refills the buffer once the cursor has reached its end. Returns false when no byte follows; from
// then on the data has ended for good, even if a pipe's writer could deliver more.
bool olvaso::olvasTovabb() {
  if (_fd < 0) return false;
  const std::ptrdiff_t n = rendszer::olvas(_fd, _puffer.get(), _blokk);
  if (n <= 0) {
    _olvasasiHiba = n < 0 ? errno : 0;
    _fd = -1;
    return false;
  }
  _p = _puffer.get();
  _vege = _p + n;
  return true;
}

bool olvaso::atugorFeherTovabb() {
  while (olvasTovabb()) {
    _p = atugor(_p, _vege, _sor);
    if (_p != _vege) return true;
  }
  return false;
}

token olvaso::nevTovabb(std::string_view& nev) {
  _atnyulo.assign(_p, _vege);
  _p = _vege;
  while (olvasTovabb()) {
    const char* eleje = _p;
    _p = feherig(_p, _vege);
    _atnyulo.append(eleje, _p);
    if (_p != _vege) break;
  }
  nev = _atnyulo;
  return token::rendben;
}

std::size_t lezartMeret(const char* p, const char* vege, szelesseg sz) {
  olvaso o({p, static_cast<std::size_t>(vege - p)}, sz);
  std::uint64_t meret;
  const token t = o.meret(meret);
  if (t == token::elfogyott) return 0;
  const char* utana = o.kez().hol();
  if (utana != vege) return static_cast<std::size_t>(utana - p) + 1;
  // Digits past the range leave the size out of range whatever follows them. Digits in range, or a
  // sign alone, may still go on.
  return t == token::hibas && meret != 0 ? static_cast<std::size_t>(vege - p) : 0;
}

token olvaso::meretTovabb(std::uint64_t& meret) {
  const bool negativ = *_p == '-';
  if (negativ || *_p == '+') ++_p;
  std::uint64_t ertek = 0;
  bool voltJegy = false, tul = false;
  do {
    for (; _p != _vege; ++_p) {
      const unsigned jegy = static_cast<unsigned char>(*_p) - unsigned{'0'};
      if (jegy > 9) break;
      voltJegy = true;
      // Past the range, digits are still consumed, as extraction does.
      tul = tul || ertek > (_legnagyobb - jegy) / 10;
      ertek = ertek * 10 + jegy;
    }
  } while (_p == _vege && olvasTovabb());
  if (!voltJegy) {
    meret = 0;
    return token::hibas;
  }
  if (tul) {
    meret = _legnagyobb;
    return token::hibas;
  }
  meret = (negativ ? 0 - ertek : ertek) & _legnagyobb;
  return token::rendben;
}
