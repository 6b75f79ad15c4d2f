// How an entry lies in its file system's arena, in one place.
//
// An entry is its object, then the rest of its name, then its kind's fields, with no padding until
// the end, which is rounded up to `igazitas`:
//
//   0          the virtual table pointer
//   fej - 1    one byte: the name's length in the low seven bits, or `hosszuNev` for a name of that
//              many bytes or more; whether the entry is a directory in the high bit
//   fej        for a long name, its length in four bytes; then the name, which starts in bytes
//              that the object keeps for it and runs on past the object
//   after it   a file's size (four bytes), or a directory's first entry (an address) and count
//              (four bytes)
//
// A kind's fields follow a name of any length, so no kind declares fields of its own: they are
// copied in and out where `mezokKezdete` says.
#pragma once

#include <cstddef>
#include <cstdint>

namespace elrendezes {

// Every entry starts at a multiple of this.
inline constexpr std::size_t igazitas = alignof(void*);
// The virtual table pointer and the byte of the name's length and the kind.
inline constexpr std::size_t fej = sizeof(void*) + 1;
inline constexpr std::size_t hosszuNev = 127;
// The fields of a file (its size) and of a directory (where its entries start, how many there are).
inline constexpr std::size_t fajlMezoi = sizeof(std::int32_t);
inline constexpr std::size_t konyvtarMezoi = sizeof(void*) + sizeof(std::uint32_t);

// Where a name of `nevHossz` bytes starts.
constexpr std::size_t nevKezdete(std::size_t nevHossz) {
  return fej + (nevHossz >= hosszuNev ? sizeof(std::uint32_t) : 0);
}
// Where the kind's fields start after a name of `nevHossz` bytes.
constexpr std::size_t mezokKezdete(std::size_t nevHossz) { return nevKezdete(nevHossz) + nevHossz; }

// The bytes that an entry takes.
constexpr std::size_t meret(bool konyvtar, std::size_t nevHossz) {
  const std::size_t vege = mezokKezdete(nevHossz) + (konyvtar ? konyvtarMezoi : fajlMezoi);
  return (vege + igazitas - 1) / igazitas * igazitas;
}

// The same for a name shorter than `hosszuNev`, in fewer dependent operations: a walk over a
// directory's entries finds each from the one before it, so this step is what a walk costs per
// entry, and the compiler does not find it from `meret`.
constexpr std::size_t rovidMeret(bool konyvtar, std::size_t nevHossz) {
  constexpr std::size_t fajle = fej + fajlMezoi + igazitas - 1;
  constexpr std::size_t tobb = konyvtarMezoi - fajlMezoi;
  static_assert(tobb % igazitas == 0, "a directory takes whole steps more than a file");
  return ((nevHossz + fajle) & ~(igazitas - 1)) + (konyvtar ? tobb : 0);
}

static_assert(hosszuNev < 128, "the length shares its byte with the kind's bit");
static_assert(meret(false, 0) >= 2 * sizeof(void*), "an entry's object fits in its room");

}  // namespace elrendezes
