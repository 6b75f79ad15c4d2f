// Bit tricks of the description reader and the output, each behind a name that says what it finds,
// and the copies of a fixed size that names take.
//
// Several bytes are handled at once in a machine word, the first byte in the lowest position; the
// vector registers' tricks are in bitek_sse2.h. Besides these two, only prefetches (riport.h) and
// the wait hint of the worker threads (munkasok.cpp) reach below plain C++.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");

namespace bitek {

// The byte `b` in every byte of a word.
constexpr std::uint64_t mindenBajtban(std::uint8_t b) {
  return std::uint64_t{0x0101010101010101} * b;
}

constexpr std::uint64_t legalsoNelkul(std::uint64_t x) { return x & (x - 1); }
constexpr unsigned legalso(std::uint64_t x) { return static_cast<unsigned>(std::countr_zero(x)); }

inline std::uint64_t szo(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whitespace as formatted extraction sees it: blank and 0x09 to 0x0D.
constexpr bool feher(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The high bit of every byte of `w` below 0x21, and possibly of a byte right after one that is:
// every whitespace byte is flagged, so the lowest flag is a candidate for the first.
constexpr std::uint64_t feherJeloltek(std::uint64_t w) {
  return (w - mindenBajtban(0x21)) & ~w & mindenBajtban(0x80);
}

// The whitespace bytes of `w`, exactly, one bit each, the first byte lowest.
constexpr std::uint32_t feherek8(std::uint64_t w) {
  const std::uint64_t hetBit = w & mindenBajtban(0x7F);
  // A blank is a byte with no bit apart from blank's; 0x09 to 0x0D are the seven-bit values that
  // reach the high bit when 0x77 is added and do not when 0x72 is, in a byte without its own high
  // bit. Seven-bit sums do not carry into the next byte.
  const std::uint64_t x = w ^ mindenBajtban(' ');
  const std::uint64_t szokoz = ~(((x & mindenBajtban(0x7F)) + mindenBajtban(0x7F)) | x);
  const std::uint64_t tartomany =
      (hetBit + mindenBajtban(0x77)) & ~(hetBit + mindenBajtban(0x72)) & ~w;
  const std::uint64_t jelzok = (szokoz | tartomany) & mindenBajtban(0x80);
  // The high bit of byte i moves to bit 56 + i, where nothing else lands.
  return static_cast<std::uint32_t>((jelzok >> 7) * 0x0102040810204080 >> 56);
}

// The bytes of `w` up to blank (0x20), one bit each, the first byte lowest: every whitespace byte
// is among them.
constexpr std::uint32_t szokozIg8(std::uint64_t w) {
  // A seven-bit value above 0x20 reaches the high bit when 0x5F is added.
  const std::uint64_t felette = (((w & mindenBajtban(0x7F)) + mindenBajtban(0x5F)) | w);
  const std::uint64_t jelzok = ~felette & mindenBajtban(0x80);
  return static_cast<std::uint32_t>((jelzok >> 7) * 0x0102040810204080 >> 56);
}

// How many of the bytes of `w`, from the first, are decimal digits before the first that is not.
constexpr unsigned jegyekSzama(std::uint64_t w) {
  // A byte is a digit when its high nibble is 3 and adding 6 does not carry out of its low nibble.
  // A carry between bytes can only start at a byte that is not a digit, so it cannot hide the
  // first.
  const std::uint64_t nemJegy =
      ((w & mindenBajtban(0xF0)) ^ mindenBajtban(0x30)) |
      (((w + mindenBajtban(0x06)) & mindenBajtban(0xF0)) ^ mindenBajtban(0x30));
  const std::uint64_t jelzo =
      (((nemJegy & mindenBajtban(0x7F)) + mindenBajtban(0x7F)) | nemJegy) & mindenBajtban(0x80);
  return jelzo == 0 ? 8 : legalso(jelzo) / 8;
}

// The value of the first `n` (1 to 8) bytes of `w`, all digits, the first the most significant.
constexpr std::uint64_t jegyekErteke(std::uint64_t w, unsigned n) {
  // Shifted so that the digits fill the high bytes behind zeros, then combined in pairs, fours and
  // eights by multiplications that add each lane to ten, a hundred or ten thousand times the next.
  std::uint64_t x = (w & mindenBajtban(0x0F)) << (8 * (8 - n));
  x = (x * 2561) >> 8 & 0x00FF00FF00FF00FF;
  x = (x * 6553601) >> 16 & 0x0000FFFF0000FFFF;
  return (x * 42949672960001) >> 32;
}

// The eight decimal digits of `n`, below 10^8, as byte values 0 to 9, the most significant in the
// lowest byte: halves of four digits, then pairs, then digits, every lane divided at once.
constexpr std::uint64_t nyolcJegy(std::uint32_t n) {
  const std::uint64_t negyek = n / 10'000 | std::uint64_t{n % 10'000} << 32;
  const std::uint64_t szazak = (negyek * 10'486) >> 20 & 0x0000007F0000007F;
  const std::uint64_t parok = szazak | (negyek - szazak * 100) << 16;
  const std::uint64_t tizek = (parok * 103) >> 10 & 0x000F000F000F000F;
  return tizek | (parok - tizek * 10) << 8;
}

// A signed number as an unsigned one with its sign in the lowest bit, so that numbers near zero on
// either side stay small: 0, -1, 1, -2 ... become 0, 1, 2, 3 ...
constexpr std::uint64_t elojelAlulra(std::int64_t n) {
  return static_cast<std::uint64_t>(n) << 1 ^ static_cast<std::uint64_t>(n >> 63);
}
constexpr std::int64_t elojelAlulrol(std::uint64_t u) {
  return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

// Copies 64 bytes as four loads and four stores of 16 bytes in vector registers, spelled out: GCC
// may turn a copy of a fixed size into a string instruction, which takes longer to start than so
// short a copy.
inline void masol64(char* hova, const char* honnan) {
  typedef char darab __attribute__((vector_size(16), aligned(1), may_alias));
  const darab a = *reinterpret_cast<const darab*>(honnan);
  const darab b = *reinterpret_cast<const darab*>(honnan + 16);
  const darab c = *reinterpret_cast<const darab*>(honnan + 32);
  const darab d = *reinterpret_cast<const darab*>(honnan + 48);
  *reinterpret_cast<darab*>(hova) = a;
  *reinterpret_cast<darab*>(hova + 16) = b;
  *reinterpret_cast<darab*>(hova + 32) = c;
  *reinterpret_cast<darab*>(hova + 48) = d;
}

// `p`, as a compiler cannot follow back to the object it was taken from: for memory that runs on
// past an object, whose size the compiler knows.
inline char* kovethetetlen(char* p) {
  asm("" : "+r"(p));
  return p;
}

// How far past the start of a name its storage may be read, and past the start of where it is
// copied written: every place that holds names (the description read at hand, the batches of
// records, the entries' arena) keeps that much room after them, so that a name of up to this
// length is copied in one move of a fixed size, with no branch on its length.
inline constexpr std::size_t rovidNev = 64;

// Copies the name of `n` bytes at `honnan` to `hova`, which both have `rovidNev` bytes of room from
// their start, and returns the end of the copy.
inline char* nevetMasol(char* hova, const char* honnan, std::size_t n) {
  if (n <= rovidNev) {
    static_assert(rovidNev == 64);
    masol64(hova, honnan);
  } else {
    std::memcpy(hova, honnan, n);
  }
  return hova + n;
}

// Copies `n` bytes. Names are short, and a call to a copy routine costs more than the copy: up to
// 64 bytes take two moves of a fixed size that overlap in the middle, and touch no byte outside
// either range.
inline void rovidMasol(char* hova, const char* honnan, std::size_t n) {
  const auto ket = [&]<std::size_t K>() {
    char a[K], b[K];
    std::memcpy(a, honnan, K);
    std::memcpy(b, honnan + n - K, K);
    std::memcpy(hova, a, K);
    std::memcpy(hova + n - K, b, K);
  };
  if (n > 64) {
    std::memcpy(hova, honnan, n);
  } else if (n >= 32) {
    ket.template operator()<32>();
  } else if (n >= 16) {
    ket.template operator()<16>();
  } else if (n >= 8) {
    ket.template operator()<8>();
  } else if (n >= 4) {
    ket.template operator()<4>();
  } else if (n != 0) {
    hova[0] = honnan[0];
    hova[n / 2] = honnan[n / 2];
    hova[n - 1] = honnan[n - 1];
  }
}

}  // namespace bitek
