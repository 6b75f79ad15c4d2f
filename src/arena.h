// Bump allocator for the entries of one file system.
//
// A description of ten million entries must fit in a few hundred megabytes and load in well under
// a second, so entries are not allocated one by one: they are carved out of large blocks that live
// as long as the arena and are released all at once when it is destroyed. Blocks start small, so
// that a tiny description costs nothing noticeable, and double up to a cap.
//
// Blocks are on ordinary pages, not transparent huge ones. Huge pages halve what the kernel spends
// on fresh memory only while it reuses memory it has just freed: on a virtual machine that hands
// free memory back to its host, a program run after a few idle seconds waits milliseconds for each
// huge page, and a ten-million-entry load took 1.4 s instead of 0.5 s.
//
// Each object is stored right after a copy of its name, so that an entry needs no pointer to its
// name: the name ends where the object begins.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Copies the `hossz` bytes of a name from `nev` to `hova`. Names are short, and most are copied in
// one or two moves of `N` bytes rather than by a call to a copy routine, which costs more than the
// copy: a name of up to `N` bytes as `N` when `tulIs` says that as many may be read and written at
// both ends, which lands past its end what the next write overwrites or nobody reads; a name of up
// to 2N as its first and its last `N`, which overlap.
template <std::size_t N>
inline void nevetMasol(char* hova, const char* nev, std::size_t hossz, bool tulIs) {
  if (hossz <= N && tulIs) {
    std::memcpy(hova, nev, N);
  } else if (hossz > N && hossz <= 2 * N) {
    std::memcpy(hova, nev, N);
    std::memcpy(hova + hossz - N, nev + hossz - N, N);
  } else if (hossz != 0) {
    std::memcpy(hova, nev, hossz);
  }
}

class arena {
 public:
  arena() = default;
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  ~arena();

  // Copies `nev` into the arena and returns room for an object of `meret` bytes that starts right
  // after the copy and is aligned for any entry. `olvashato` bytes from the name's start may be
  // read, when that is more than the name. Throws std::bad_alloc when memory runs out, and for a
  // name longer than `leghosszabbNev`, which no entry can record.
  void* nevvel(std::string_view nev, std::size_t meret, std::size_t olvashato = 0) {
    // Padding goes before the name, so that the object that follows the name is aligned.
    const std::size_t elotte = (igazitas - nev.size() % igazitas) % igazitas;
    const std::size_t kell = elotte + nev.size() + (meret + igazitas - 1) / igazitas * igazitas;
    if (static_cast<std::size_t>(_vege - _teteje) < kell) helyetKeszit(nev.size(), kell);
    char* hely = _teteje + elotte;
    // What lands past the name is overwritten by the object, or lies where the next entry will be
    // placed.
    nevetMasol<rovidNev>(
        hely, nev.data(), nev.size(),
        olvashato >= rovidNev && static_cast<std::size_t>(_vege - hely) >= rovidNev);
    _teteje += kell;
    _kozzetettTeteje.store(_teteje, std::memory_order_relaxed);
    return hely + nev.size();
  }

  // Has the kernel fault in the memory that the next `elore` bytes of entries will take. The
  // kernel clears every fresh page on its first touch, which costs about as much as placing the
  // entries on it; another thread can pay for that while the one placing them goes on. May run on
  // one other thread at a time. Returns false when there is nothing within reach to fault in.
  bool elotolt(std::size_t elore);

  // Alignment of every object that `nevvel` places: that of a pointer, which is all an entry needs.
  static constexpr std::size_t igazitas = alignof(void*);
  // Names up to this long are copied in one move, when `nevvel` may read that far, and up to twice
  // as long in two.
  static constexpr std::size_t rovidNev = 32;
  // The longest name an entry can record: its length shares a 32-bit word with the entry's kind.
  static constexpr std::uint32_t leghosszabbNev = 0x7FFFFFFF;

 private:
  struct blokk;

  // Makes room for at least `legalabb` bytes at `_teteje`: faults in more of the newest block, or
  // starts a new one. Throws std::bad_alloc for a name of `nevHossz` bytes that an entry could not
  // record.
  void helyetKeszit(std::size_t nevHossz, std::size_t legalabb);
  void ujBlokk(std::size_t nevHossz, std::size_t legalabb);

  blokk* _utolso = nullptr;  // newest block; each block links to the one before it
  char* _teteje = nullptr;   // first free byte of the newest block
  // How far entries are placed before `helyetKeszit` is called again: the end of what it has had
  // the kernel fault in, or of the newest block.
  char* _vege = nullptr;
  bool _feltoltheto = true;  // whether the kernel can fault memory in on request
  std::size_t _kovetkezo = 64 * 1024;

  // What `elotolt` sees of the newest block and its first free byte, and how far it got.
  std::atomic<blokk*> _kozzetettBlokk = nullptr;
  std::atomic<char*> _kozzetettTeteje = nullptr;
  blokk* _elotoltottBlokk = nullptr;
  char* _elotoltveEddig = nullptr;
  bool _elotoltheto = true;
};
