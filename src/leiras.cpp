// Token scanning of a tree description; see leiras.h.
#include "leiras.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

// Several bytes are scanned at once in a machine word, first byte lowest.
static_assert(std::endian::native == std::endian::little);

namespace {

// The first whitespace byte in [p, vege), or `vege`. Names are most of the bytes of a description,
// so they are scanned many bytes at a time: a byte below 0x21 may be whitespace, no other can.
const char* uresig(const char* p, const char* vege) {
#if defined(__SSE2__)
  while (vege - p >= 32) {
    const std::uint32_t jelolt = leiras::jelolt32(p);
    if (jelolt == 0) {
      p += 32;
      continue;
    }
    p += __builtin_ctz(jelolt);
    if (uresKarakter(static_cast<unsigned char>(*p))) return p;
    ++p;
  }
#endif
  constexpr std::uint64_t egyesek = 0x0101010101010101;
  while (vege - p >= 8) {
    std::uint64_t szo;
    std::memcpy(&szo, p, sizeof szo);
    // The lowest flagged byte is the first below 0x21 (bytes are loaded little end first).
    const std::uint64_t jelolt = (szo - egyesek * 0x21) & ~szo & egyesek * 0x80;
    if (jelolt == 0) {
      p += 8;
      continue;
    }
    p += __builtin_ctzll(jelolt) / 8;
    if (uresKarakter(static_cast<unsigned char>(*p))) return p;
    ++p;
  }
  while (p != vege && !uresKarakter(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace

leiras::leiras(std::string_view adat) : _p(adat.data()), _vege(adat.data() + adat.size()) {}

leiras::leiras(int fd, std::size_t blokk)
    : _p(nullptr), _vege(nullptr), _fd(fd), _blokk(blokk), _puffer(new char[blokk]) {}

// Refills the buffer once the cursor has reached its end. Returns false when no byte follows; from
// then on the data has ended for good, even if a pipe's writer could deliver more.
bool leiras::tolt() {
  if (_fd < 0) return false;
  ssize_t n;
  do {
    n = ::read(_fd, _puffer.get(), _blokk);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    _olvasasiHiba = n < 0;
    _fd = -1;
    return false;
  }
  _p = _puffer.get();
  _vege = _p + n;
  return true;
}

bool leiras::atugorTovabb() {
  while (tolt()) {
    atugorPufferben();
    if (_p != _vege) return true;
  }
  return false;
}

bool leiras::nevTovabb(std::string_view& nev) {
  const char* eleje = _p;
  _p = uresig(_p, _vege);
  if (_p != _vege || _fd < 0) {
    nev = {eleje, _p};
    return true;
  }
  _atnyulo.assign(eleje, _p);
  while (tolt()) {
    eleje = _p;
    _p = uresig(_p, _vege);
    _atnyulo.append(eleje, _p);
    if (_p != _vege) break;
  }
  nev = _atnyulo;
  return true;
}

leiras::szam leiras::meretTovabb(std::uint32_t& meret) {
  const bool negativ = *_p == '-';
  if (negativ || *_p == '+') ++_p;
  // Most sizes end within the next eight bytes, which are then read at once.
  if (_vege - _p >= 8) {
    std::uint64_t szo;
    std::memcpy(&szo, _p, sizeof szo);
    if (const unsigned n = jegyekSzama(szo); n < 8) {
      if (n == 0) {
        meret = 0;
        return szam::hibas;
      }
      _p += n;
      const auto ertek = static_cast<std::uint32_t>(jegyekErteke(szo, n));
      meret = negativ ? 0 - ertek : ertek;
      return szam::rendben;
    }
  }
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
  } while (_p == _vege && tolt());
  if (!voltJegy) {
    meret = 0;
    return szam::hibas;
  }
  if (ertek > UINT32_MAX) {
    meret = UINT32_MAX;
    return szam::hibas;
  }
  meret = static_cast<std::uint32_t>(negativ ? 0 - ertek : ertek);
  return szam::rendben;
}
