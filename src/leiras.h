// The grammar of a tree description and the readers of its tokens.
//
// The format is defined by what whitespace-skipping formatted extraction of a character, a string
// and an unsigned 32-bit integer makes of the bytes (of an unsigned 64-bit integer, for sizes read
// 64 bits wide), and these readers reproduce exactly that, including every way in which a read
// fails, while scanning large blocks instead of calling a stream per byte. Whitespace is exactly
// the bytes 0x09 to 0x0D and 0x20; every other byte, NUL and 0x80 to 0xFF included, is an ordinary
// character.
//
// A record is recognised in one place, `kovetkezoRekord`, over either of two token readers:
// `kurzor` reads the bytes at hand with its cursor in registers and gives up on anything it cannot
// finish there; `olvaso` refills its buffer from a file and handles every case, down to the end of
// the data. Both scan with the same functions.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bitek.h"
#include "bitek_sse2.h"
#include "szelesseg.h"

// One record, `D name`, `F name size` or `# name`, and the buffers that reading it fills. Reading
// the next record reuses them: a record cut off before its name or size takes effect with the name
// or size read last, as extraction into the same buffers would.
struct rekord {
  char tip = 0;          // 'D', 'F' or '#'
  std::string_view nev;  // valid until the next record is read
  std::uint64_t meret = 0;
  std::uint64_t sor = 0;  // the line of the tag, counted from 1
};

constexpr bool rekordJel(int c) { return c == 'D' || c == 'F' || c == '#'; }

constexpr unsigned char uchar(char c) { return static_cast<unsigned char>(c); }

// Where the first record starts in bytes without whitespace, read from where a record may start:
// every byte before its tag is skipped.
inline const char* elsoJel(const char* p, const char* vege) {
  return std::find_if(p, vege, [](char c) { return rekordJel(uchar(c)); });
}

// How reading one token ended.
enum class token {
  rendben,
  elfogyott,  // the data ended before the token; its buffer keeps what it held
  hibas,      // a size with no digits (read as 0) or beyond the largest (read as the largest)
  kesobb      // the bytes at hand do not tell; nothing was consumed that matters
};

// Skips whitespace in [p, vege), adding the newlines passed to `sor`. Returns the first byte that
// is not whitespace, or `vege`.
inline const char* atugor(const char* p, const char* vege, std::uint64_t& sor) {
  // Tokens are mostly one whitespace byte apart.
  if (vege - p >= 2 && bitek::feher(static_cast<unsigned char>(p[0])) &&
      !bitek::feher(static_cast<unsigned char>(p[1]))) {
    sor += p[0] == '\n';
    return p + 1;
  }
  for (; p != vege && bitek::feher(static_cast<unsigned char>(*p)); ++p) sor += *p == '\n';
  return p;
}

// The first whitespace byte in [p, vege), or `vege`. Names are most of the bytes of a description,
// so they are scanned many bytes at a time.
inline const char* feherig(const char* p, const char* vege) {
#if defined(BITEK_SSE2)
  for (; vege - p >= 32; p += 32) {
    if (const std::uint32_t u = bitek::feherek32(p); u != 0) return p + bitek::legalso(u);
  }
#endif
  for (; vege - p >= 8; p += 8) {
    for (std::uint64_t j = bitek::feherJeloltek(bitek::szo(p)); j != 0;
         j = bitek::legalsoNelkul(j)) {
      const char* u = p + bitek::legalso(j) / 8;
      if (bitek::feher(static_cast<unsigned char>(*u))) return u;
    }
  }
  while (p != vege && !bitek::feher(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Right after the last whitespace byte in [p, vege), or `p` where there is none: a window is cut
// there, and one that holds a single long word is scanned whole, so it is scanned many bytes at a
// time too.
inline const char* utolsoFeherUtan(const char* p, const char* vege) {
  for (; vege - p >= 32; vege -= 32) {
    if (const std::uint32_t u = bitek::feherek32(vege - 32); u != 0) {
      return vege - std::countl_zero(u);
    }
  }
  while (vege != p && !bitek::feher(static_cast<unsigned char>(vege[-1]))) --vege;
  return vege;
}

// The bytes at hand, read with a cursor that a caller keeps in registers. Gives up on a token that
// reaches the end of the bytes (`jel` returns `kezVege`, the others `token::kesobb`), and on a size
// other than one to seven digits: what a sign does depends on how wide sizes are read.
class kurzor {
 public:
  static constexpr int kezVege = -2;

  kurzor(const char* p, const char* vege, std::uint64_t sor) : _p(p), _vege(vege), _sor(sor) {}

  int jel() {
    _p = atugor(_p, _vege, _sor);
    return _p == _vege ? kezVege : static_cast<unsigned char>(*_p++);
  }
  // A record of the usual shape: one whitespace byte, the tag, one whitespace byte, the name, for
  // a file one whitespace byte and one to seven digits, then a whitespace byte, all within the next
  // 64 bytes at hand, and `bitek::rovidNev` bytes at hand from the name's start. Reads it into `r`
  // as `kovetkezoRekord` would, with one scan for whitespace instead of one per token; returns
  // false, having consumed nothing, for anything else.
  bool szokasos(rekord& r) {
    const char* p = _p;
    if (_vege - p < static_cast<std::ptrdiff_t>(3 + bitek::rovidNev)) return false;
    // Bytes up to blank, which every whitespace byte is, are found in all 64 bytes at once (whether
    // a record ends within the first 32 is too hard to predict). The first of them after a token
    // ends it if it is whitespace; if it is another control byte, the record is not of this shape.
    const std::uint64_t hatarok = bitek::szokozIg32(p) | std::uint64_t{bitek::szokozIg32(p + 32)}
                                                             << 32;
    const char tip = p[1];
    if ((hatarok & 0xF) != 0b0101 || !rekordJel(tip)) return false;
    const std::uint64_t nevUtan = hatarok & ~std::uint64_t{0xF};
    if (nevUtan == 0) return false;
    const unsigned nevVege = bitek::legalso(nevUtan);
    unsigned vege = nevVege;
    if (tip == 'F') {
      const std::uint64_t meretUtan = bitek::legalsoNelkul(nevUtan);
      // The digits are read as a word, which must lie within the 64 bytes.
      if (meretUtan == 0 || nevVege + 1 + 8 > 64) return false;
      vege = bitek::legalso(meretUtan);
      const unsigned n = vege - nevVege - 1;
      const std::uint64_t w = bitek::szo(p + nevVege + 1);
      if (n - 1 >= 7 || bitek::jegyekSzama(w) != n || !bitek::feher(uchar(p[nevVege]))) {
        return false;
      }
      r.meret = bitek::jegyekErteke(w, n);
    }
    if (!bitek::feher(uchar(p[0])) || !bitek::feher(uchar(p[2])) || !bitek::feher(uchar(p[vege]))) {
      return false;
    }
    r.tip = tip;
    r.sor = _sor + (p[0] == '\n');
    r.nev = {p + 3, nevVege - 3};
    _sor = r.sor + (p[2] == '\n') + (tip == 'F' && p[nevVege] == '\n');
    _p = p + vege;
    return true;
  }

  token nev(std::string_view& nev) {
    const char* eleje = atugor(_p, _vege, _sor);
    const char* vege = feherig(eleje, _vege);
    if (vege == _vege) return token::kesobb;
    nev = {eleje, vege};
    _p = vege;
    return token::rendben;
  }
  token meret(std::uint64_t& meret) {
    const char* p = atugor(_p, _vege, _sor);
    // Up to seven digits and the byte after them lie within eight bytes.
    if (_vege - p < 8) return token::kesobb;
    const std::uint64_t w = bitek::szo(p);
    const unsigned n = bitek::jegyekSzama(w);
    if (n - 1 >= 7) return token::kesobb;
    meret = bitek::jegyekErteke(w, n);
    _p = p + n;
    return token::rendben;
  }
  std::uint64_t sor() const { return _sor; }
  const char* hol() const { return _p; }

 private:
  const char* _p;
  const char* _vege;
  std::uint64_t _sor;
};

// The reader of a description in memory or read from a file descriptor. Once the data has ended,
// every further read fails, as it does on a stream whose end-of-file flag is set.
class olvaso {
 public:
  static constexpr int nincsTobb = -1;

  // Reads the description held in `adat`, which must outlive the reader, its sizes `sz` wide.
  explicit olvaso(std::string_view adat, szelesseg sz = szelesseg::bit32);
  // Reads the description from `fd`, `blokk` bytes at a time.
  olvaso(int fd, std::size_t blokk, szelesseg sz = szelesseg::bit32);

  // Skips whitespace and reads one byte; `nincsTobb` when the data ends first.
  int jel() { return atugorFeher() ? static_cast<unsigned char>(*_p++) : nincsTobb; }

  // Skips whitespace and reads the bytes up to the next whitespace or the end of the data.
  token nev(std::string_view& nev) {
    if (!atugorFeher()) return token::elfogyott;
    const char* v = feherig(_p, _vege);
    if (v == _vege && _fd >= 0) return nevTovabb(nev);
    nev = {_p, v};
    _p = v;
    return token::rendben;
  }

  // Skips whitespace and reads an optional sign and decimal digits, up to the first byte that is
  // not a digit, which is left for the next read. A minus sign negates the value modulo 2^32, or
  // 2^64 for sizes read 64 bits wide.
  token meret(std::uint64_t& meret) {
    if (!atugorFeher()) return token::elfogyott;
    kurzor itt(_p, _vege, _sor);
    if (itt.meret(meret) == token::rendben) {
      _p = itt.hol();
      return token::rendben;
    }
    return meretTovabb(meret);
  }

  // The line on which the next byte stands, counted from 1.
  std::uint64_t sor() const { return _sor; }
  // The system's error number when reading the file failed, as opposed to ending; otherwise 0.
  int olvasasiHiba() const { return _olvasasiHiba; }

  // The bytes at hand, and where the reader stands in them.
  kurzor kez() const { return {_p, _vege, _sor}; }

 private:
  // Skips whitespace; returns false when the data ends first. Called before every token, so the
  // scan of the buffer at hand is inline and only refilling is not.
  bool atugorFeher() {
    _p = atugor(_p, _vege, _sor);
    return _p != _vege || atugorFeherTovabb();
  }
  bool atugorFeherTovabb();
  bool olvasTovabb();
  // The general cases once whitespace is skipped: a name that runs on past the buffer, a size
  // that is long, malformed or near the end of the buffer.
  token nevTovabb(std::string_view& nev);
  token meretTovabb(std::uint64_t& meret);

  const char* _p;
  const char* _vege;
  std::uint64_t _legnagyobb;  // the largest size, all ones
  std::uint64_t _sor = 1;
  int _fd = -1;
  std::size_t _blokk = 0;
  std::unique_ptr<char[]> _puffer;
  std::string _atnyulo;  // a name that runs on past the end of the buffer
  int _olvasasiHiba = 0;
};

// The bytes that a size read at `p` takes, with the one after them that ends it, where that one
// comes before `vege`; all of them up to `vege` where they are digits past the range already;
// otherwise 0, as the bytes up to `vege` do not decide the size.
std::size_t lezartMeret(const char* p, const char* vege, szelesseg sz);

// How reading one record ended.
enum class lepes {
  rekord,       // `r` holds a whole record
  kihagyva,     // one byte that starts no record was skipped
  nevNelkul,    // the data ended before the record's name; `r` holds its tag
  meretNelkul,  // the data ended before the file's size; `r` holds its tag and name
  hibasMeret,   // the record's size had no digits or was out of range; `r` holds it
  nincsTobb,    // no byte is left
  kesobb        // the bytes at hand do not tell; read the record again through `olvaso`
};

// Where reading a record starts: at its tag, or, for a record that earlier bytes began, at its name
// (the tag is in `r`) or at a file's size (the tag and name are in `r`).
enum class resz { jel, nev, meret };

// Reads the next record into `r`, from where `honnan` says, or skips a byte that starts none.
template <typename Olvaso>
lepes kovetkezoRekord(Olvaso& be, rekord& r, resz honnan = resz::jel) {
  if (honnan == resz::jel) {
    const int c = be.jel();
    if (c < 0) return c == kurzor::kezVege ? lepes::kesobb : lepes::nincsTobb;
    if (!rekordJel(c)) return lepes::kihagyva;
    r.tip = static_cast<char>(c);
    r.sor = be.sor();
    honnan = resz::nev;
  }
  if (honnan == resz::nev) {
    const token nev = be.nev(r.nev);
    if (nev == token::kesobb) return lepes::kesobb;
    if (nev == token::elfogyott) return lepes::nevNelkul;
    if (r.tip != 'F') return lepes::rekord;
  }
  switch (be.meret(r.meret)) {
    case token::rendben:
      return lepes::rekord;
    case token::elfogyott:
      return lepes::meretNelkul;
    case token::hibas:
      return lepes::hibasMeret;
    case token::kesobb:
      break;
  }
  return lepes::kesobb;
}
