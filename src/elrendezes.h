// How an entry lies in its file system's arena, in one place.
//
// An entry is its object, then the rest of its name, then its kind's fields, with no padding until
// the end, which is rounded up to `igazitas`:
//
//   0          the virtual table pointer
//   fej - 1    one byte: the name's length in the low seven bits, or `hosszuNev` for the long
//              form; whether the entry is a directory in the high bit
//   fej        in the long form, four bytes: the name's length in the low 31 bits and, in the high
//              bit, whether a file's size takes eight bytes; then the name, which starts in bytes
//              that the object keeps for it and runs on past the object
//   after it   a file's size (four bytes, or eight), or a directory's first entry (an address) and
//              count (four bytes)
//
// The long form is for a name of `hosszuNev` bytes or more, and for a file whose size needs more
// than 32 bits, which only sizes read 64 bits wide have: those are rare, and the walks over the
// tree pay for them only where they pay for long names.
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
// The long form's word: the name's length below this bit, and this bit for a file's wide size.
inline constexpr std::uint32_t szelesMeretJel = 0x8000'0000;
inline constexpr std::size_t leghosszabbNev = szelesMeretJel - 1;
// The fields of a file (its size) and of a directory (where its entries start, how many there are).
inline constexpr std::size_t fajlMezoi = sizeof(std::uint32_t);
inline constexpr std::size_t szelesFajlMezoi = sizeof(std::uint64_t);
inline constexpr std::size_t konyvtarMezoi = sizeof(void*) + sizeof(std::uint32_t);

// Whether an entry with a name of `nevHossz` bytes takes the long form.
constexpr bool hosszuAlak(std::size_t nevHossz, bool szelesMeret) {
  return nevHossz >= hosszuNev || szelesMeret;
}
// Where the name starts.
constexpr std::size_t nevKezdete(bool hosszu) { return fej + (hosszu ? sizeof(std::uint32_t) : 0); }
// Where the kind's fields start after a name of `nevHossz` bytes.
constexpr std::size_t mezokKezdete(std::size_t nevHossz, bool hosszu) {
  return nevKezdete(hosszu) + nevHossz;
}

// The bytes that an entry takes; `szelesMeret` for a file whose size takes eight bytes.
constexpr std::size_t meret(bool konyvtar, std::size_t nevHossz, bool szelesMeret = false) {
  const std::size_t mezok = konyvtar ? konyvtarMezoi : szelesMeret ? szelesFajlMezoi : fajlMezoi;
  const std::size_t vege = mezokKezdete(nevHossz, hosszuAlak(nevHossz, szelesMeret)) + mezok;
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
