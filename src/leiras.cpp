// Refilling and the general token cases of the description reader; see leiras.h.
#include "leiras.h"

#include <algorithm>
#include <cerrno>

#include "rendszer.h"

olvaso::olvaso(std::string_view adat) : _p(adat.data()), _vege(adat.data() + adat.size()) {}

olvaso::olvaso(int fd, std::size_t blokk)
    : _p(nullptr), _vege(nullptr), _fd(fd), _blokk(blokk), _puffer(new char[blokk]) {}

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

token olvaso::meretTovabb(std::uint32_t& meret) {
  const bool negativ = *_p == '-';
  if (negativ || *_p == '+') ++_p;
  std::uint64_t ertek = 0;
  bool voltJegy = false;
  do {
    for (; _p != _vege; ++_p) {
      const unsigned jegy = static_cast<unsigned char>(*_p) - unsigned{'0'};
      if (jegy > 9) break;
      voltJegy = true;
      // Saturates just past the range, then keeps consuming digits as extraction does.
      ertek = std::min<std::uint64_t>(ertek * 10 + jegy, std::uint64_t{UINT32_MAX} + 1);
    }
  } while (_p == _vege && olvasTovabb());
  if (!voltJegy) {
    meret = 0;
    return token::hibas;
  }
  if (ertek > UINT32_MAX) {
    meret = UINT32_MAX;
    return token::hibas;
  }
  meret = static_cast<std::uint32_t>(negativ ? 0 - ertek : ertek);
  return token::rendben;
}
