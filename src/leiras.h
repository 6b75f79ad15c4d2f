// Reader of the tokens of a tree description.
//
// The format is defined by what whitespace-skipping formatted extraction of a character, a string
// and an unsigned 32-bit integer makes of the bytes, and this reader reproduces exactly that,
// including every way in which a read fails, while scanning large blocks instead of calling a
// stream per byte. Whitespace is exactly the bytes 0x09 to 0x0D and 0x20; every other byte, NUL
// and 0x80 to 0xFF included, is an ordinary character. Once the data has ended, every further read
// fails, as it does on a stream whose end-of-file flag is set.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Several bytes are scanned at once in a machine word, first byte lowest.
static_assert(std::endian::native == std::endian::little);

constexpr bool uresKarakter(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

class leiras {
 public:
  // Reads the description held in `adat`, which must outlive the reader.
  explicit leiras(std::string_view adat);
  // Reads the description from `fd`, `blokk` bytes at a time.
  leiras(int fd, std::size_t blokk);

  // Skips whitespace and reads one byte. Returns -1 when the data ends first.
  int jel() { return atugorUres() ? static_cast<unsigned char>(*_p++) : -1; }

  // Skips whitespace and reads the bytes up to the next whitespace or the end of the data. Returns
  // false, leaving `nev` as it was, when the data ends before the name. The bytes that `nev` views
  // stay valid until the next read.
  bool nev(std::string_view& nev) {
    if (!atugorUres()) return false;
    const char* vege = uresig(_p, _vege);
    if (vege == _vege && _fd >= 0) return nevTovabb(nev);
    nev = {_p, vege};
    _p = vege;
    return true;
  }

  enum class szam { rendben, hianyzik, hibas };
  // Skips whitespace and reads an optional sign and decimal digits, up to the first byte that is
  // not a digit, which is left for the next read. A minus sign negates the value modulo 2^32.
  // `hianyzik`: the data ended before the number; `meret` is left as it was.
  // `hibas`: no digits (`meret` becomes 0), or beyond 2^32 - 1 (`meret` becomes 2^32 - 1).
  szam meret(std::uint32_t& meret) {
    if (!atugorUres()) return szam::hianyzik;
    if (const char* vege = rovidMeret(_p, _vege, meret)) {
      _p = vege;
      return szam::rendben;
    }
    return meretTovabb(meret);
  }

  // 1-based number of the line on which the last byte read stands (the next one, before any read).
  std::uint64_t sor() const { return _sor; }

  // True when reading the file failed, as opposed to ending.
  bool olvasasiHiba() const { return _olvasasiHiba; }

  // The bytes from the cursor to the end of the buffer, and the line the cursor is on. A caller
  // that reads many tokens at once scans them with the functions below, keeping its cursor in
  // registers, and then moves the reader's cursor with `halad`.
  struct ablak {
    const char* p;
    const char* vege;
    std::uint64_t sor;
  };
  ablak kez() const { return {_p, _vege, _sor}; }
  // Moves the cursor to `p`, within the bytes at hand, on line `sor`.
  void halad(const char* p, std::uint64_t sor) {
    _p = p;
    _sor = sor;
  }

  // Skips whitespace in [p, vege), adding the newlines passed to `sor`. Returns the first byte that
  // is not whitespace, or `vege`.
  static const char* atugor(const char* p, const char* vege, std::uint64_t& sor) {
    // Tokens are mostly one whitespace byte apart.
    if (vege - p >= 2 && uresKarakter(static_cast<unsigned char>(p[0])) &&
        static_cast<unsigned char>(p[1]) > ' ') {
      sor += p[0] == '\n';
      return p + 1;
    }
    for (; p != vege; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (c > ' ' || !uresKarakter(c)) break;
      sor += c == '\n';
    }
    return p;
  }

  // The first whitespace byte in [p, vege), or `vege`. Names are most of the bytes of a
  // description, so they are scanned many bytes at a time: a byte below 0x21 may be whitespace, no
  // other can.
  static const char* uresig(const char* p, const char* vege) {
#if defined(__SSE2__)
    // Thirty-two bytes per step: most names end within the first, whose branch is then taken the
    // same way whatever their length.
    const __m128i hatar = _mm_set1_epi8(0x20);
    for (; vege - p >= 32; p += 32) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      auto jelolt =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(a, hatar), a))) |
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(b, hatar), b)))
              << 16;
      for (; jelolt != 0; jelolt &= jelolt - 1) {
        const char* u = p + __builtin_ctz(jelolt);
        if (uresKarakter(static_cast<unsigned char>(*u))) return u;
      }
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

#if defined(__SSE2__)
  // Reads the most common form of a record from `p`, which must stand on the whitespace byte that
  // ends the record before: one whitespace byte, the tag, one whitespace byte, a name that one
  // whitespace byte ends within the 64 bytes from `p`, and for `F` a size of one to seven digits
  // that a whitespace byte ends within the first 64 too. Reads none but those 64 bytes. Returns
  // the end of the record, or null for a record in any other form, leaving everything as it was.
  static const char* tipikus(const char* p, char& tip, std::string_view& nev, std::uint32_t& meret,
                             std::uint64_t& sor) {
    // Bit i is set when p[i] is whitespace: around the tag, 1, 0, 1, 0. Most records end within
    // the first 32 bytes, so the bits of the other 32 are found only when the record needs them.
    const std::uint64_t ures = uresek(p);
    const char t = p[1];
    if ((ures & 0xF) != 0b0101 || (t != 'D' && t != 'F' && t != '#')) return nullptr;
    std::uint64_t hatarok = ures & ~std::uint64_t{0xF};
    if (hatarok == 0 || (t == 'F' && (hatarok & (hatarok - 1)) == 0)) {
      hatarok |= uresek(p + 32) << 32;
      if (hatarok == 0) return nullptr;
    }
    const auto nevVege = static_cast<unsigned>(__builtin_ctzll(hatarok));
    const char* vege = p + nevVege;
    std::uint32_t m = meret;
    if (t == 'F') {
      hatarok &= hatarok - 1;
      if (hatarok == 0) return nullptr;
      const auto meretVege = static_cast<unsigned>(__builtin_ctzll(hatarok));
      // The size is read as the eight bytes after the name, which must lie within the 64.
      if (nevVege + 1 + 8 > 64) return nullptr;
      std::uint64_t szo;
      std::memcpy(&szo, vege + 1, sizeof szo);
      const unsigned n = meretVege - nevVege - 1;
      if (n - 1 >= 7 || jegyekSzama(szo) != n) return nullptr;
      m = static_cast<std::uint32_t>(jegyekErteke(szo, n));
      vege = p + meretVege;
    }
    // The whitespace byte that ends the record is the next one's to count.
    sor +=
        static_cast<unsigned>((p[0] == '\n') + (p[2] == '\n') + (t == 'F' && p[nevVege] == '\n'));
    tip = t;
    nev = {p + 3, nevVege - 3};
    meret = m;
    return vege;
  }

  // The whitespace bytes among the 32 from `p`, as bits, the first byte lowest.
  static std::uint64_t uresek(const char* p) {
    const __m128i szokoz = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i negy = _mm_set1_epi8('\r' - '\t');
    std::uint64_t bitek = 0;
    for (int i = 0; i < 2; ++i) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      // 0x09 to 0x0D: what stays at most 4 once 9 is taken away, with wrap-around.
      const __m128i t = _mm_sub_epi8(b, tab);
      const __m128i u =
          _mm_or_si128(_mm_cmpeq_epi8(b, szokoz), _mm_cmpeq_epi8(_mm_min_epu8(t, negy), t));
      bitek |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(u))} << (16 * i);
    }
    return bitek;
  }
#endif

  // Reads, from [p, vege), an optional sign and one to seven digits that a byte other than a digit
  // follows: what most sizes are. Returns the end of the digits, or null for any other size.
  static const char* rovidMeret(const char* p, const char* vege, std::uint32_t& meret) {
    if (vege - p < 9) return nullptr;
    const bool negativ = *p == '-';
    p += negativ || *p == '+';
    std::uint64_t szo;
    std::memcpy(&szo, p, sizeof szo);
    const unsigned n = jegyekSzama(szo);
    if (n - 1 >= 7) return nullptr;
    const auto ertek = static_cast<std::uint32_t>(jegyekErteke(szo, n));
    meret = negativ ? 0 - ertek : ertek;
    return p + n;
  }

 private:
  // Skips whitespace; returns false when the data ends first. Called before every token, so the
  // scan of the buffer at hand is inline and only refilling is not.
  bool atugorUres() {
    atugorPufferben();
    return _p != _vege || atugorTovabb();
  }
  void atugorPufferben() {
    // A local, so that the line count stays in a register across the scan.
    std::uint64_t sor = _sor;
    _p = atugor(_p, _vege, sor);
    _sor = sor;
  }
  bool atugorTovabb();
  bool tolt();
  // The general cases of `nev` and `meret`, once whitespace is skipped: a name that runs on past
  // the buffer, a size that is long, malformed or near the end of the buffer.
  bool nevTovabb(std::string_view& nev);
  szam meretTovabb(std::uint32_t& meret);

  // How many of the eight bytes of `szo`, first byte lowest, are decimal digits before the first
  // one that is not.
  static unsigned jegyekSzama(std::uint64_t szo) {
    constexpr std::uint64_t egyesek = 0x0101010101010101;
    // A byte is a digit when its high nibble is 3 and adding 6 does not carry out of its low
    // nibble. A carry between bytes can only start at a byte that is not a digit, so it cannot hide
    // the first.
    const std::uint64_t nemJegy = ((szo & egyesek * 0xF0) ^ egyesek * 0x30) |
                                  (((szo + egyesek * 0x06) & egyesek * 0xF0) ^ egyesek * 0x30);
    const std::uint64_t jelzo =
        (((nemJegy & egyesek * 0x7F) + egyesek * 0x7F) | nemJegy) & egyesek * 0x80;
    return jelzo == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(jelzo)) / 8;
  }

  // The value of the first `n` (1 to 8) bytes of `szo`, all digits, most significant first.
  static std::uint64_t jegyekErteke(std::uint64_t szo, unsigned n) {
    // Shifted so that the digits fill the high bytes behind leading zeros, then combined in pairs,
    // fours and eights.
    std::uint64_t x = ((szo & 0x0F0F0F0F0F0F0F0F) << (8 * (8 - n)));
    x = (x * 2561) >> 8 & 0x00FF00FF00FF00FF;
    x = (x * 6553601) >> 16 & 0x0000FFFF0000FFFF;
    return (x * 42949672960001) >> 32;
  }

  const char* _p;
  const char* _vege;
  std::uint64_t _sor = 1;
  int _fd = -1;
  std::size_t _blokk = 0;
  std::unique_ptr<char[]> _puffer;
  std::string _atnyulo;  // a name that runs on past the end of the buffer
  bool _olvasasiHiba = false;
};
