// Storage for the entries of one file system.
//
// Entries are carved out of large blocks, one right after another in the order they are created,
// and released all at once with the arena. A directory's entries are created in one unbroken run
// (its section of the description), so they lie in one run of memory too, and the directory needs
// to know only where its run starts and how long it is. Where a block cannot hold the next entry, a
// continuation mark at the end of the run so far says where the run goes on.
//
// Blocks start small, so that a tiny description costs nothing noticeable, and double up to a
// cap. They are faulted in a stretch at a time as allocations reach them. Where faulting pages in
// is dear (see rendszer::lapokKoltsege), whichever thread has nothing else to do faults the
// stretches in ahead, and where their first touch is dear too, touches them. There, too, the 2 MiB
// stretches of a block that the allocations will surely fill, as the arena's owner forecasts, are
// put on huge pages, each faulted in and mapped at once; the rest stays on ordinary pages, so that
// a huge page takes no memory that the allocations would not fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "rendszer.h"

class arena {
 public:
  // Alignment of every allocation that `uj` makes.
  static constexpr std::size_t igazitas = alignof(void*);
  // How many bytes past the end of any allocation may be read, so that a short piece of one can
  // be copied in one move of a fixed size. Past the newest allocation as many may also be
  // written, until the next is made: a short piece can be copied into it the same way.
  static constexpr std::size_t utanaOlvashato = 64;

  // Whether `behozElore` faults memory in ahead of the allocations, and the forecast puts memory on
  // huge pages: as what pages cost here calls for, always (touching it too), or never.
  enum class elore { haDraga, mindig, soha };

  explicit arena(elore mikor = elore::haDraga);
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  ~arena();

  // Allocates `meret` bytes, a multiple of `igazitas`, right where the allocation before ended,
  // or else in a new block, with a continuation mark where the one before ended. The caller must
  // fill the first eight bytes of every allocation with anything but zeros, which is how a mark
  // starts. Throws std::bad_alloc when memory runs out.
  void* uj(std::size_t meret) {
    if (static_cast<std::size_t>(_vege - _teteje) < meret + tartalek) ujSzakasz(meret);
    char* p = _teteje;
    _teteje += meret;
    return p;
  }

  // Has the next stretch of memory that allocations will take faulted in, if it lies less than
  // `tavolsag` bytes past the allocations made and the arena faults memory in ahead, so that the
  // thread that fills them does not take the page faults. Returns whether it did. Any thread may
  // call it while it has nothing else to do, one at a time: a call made while another is at work
  // returns at once. Nothing is allocated in a stretch that is still being faulted in.
  bool behozElore(std::size_t tavolsag);

  // How many bytes the allocations will surely have taken in all, given how many they have taken
  // so far. Asked on the allocating thread, once for every 2 MiB of a block, before anything in
  // them is touched; without a forecast every page is an ordinary one.
  using elorejelzes = std::function<std::uint64_t(std::uint64_t)>;
  void elorejelez(elorejelzes f) { _biztosan = std::move(f); }

  // How many bytes the allocations have taken in all; how many were put on huge pages; and how
  // many the allocations had taken in all where the last huge page ends.
  std::uint64_t foglalva() const { return foglalt(reinterpret_cast<std::uintptr_t>(_teteje)); }
  std::uint64_t nagyLapon() const { return _nagyLapon; }
  std::uint64_t nagyLapokVege() const { return _nagyLapokVege; }

  // Where the allocation after the one that ended at `p` begins: `p`, or where the mark at `p`
  // points.
  static const char* folytatas(const char* p) {
    std::uint64_t eleje;
    std::memcpy(&eleje, p, sizeof eleje);
    if (eleje != 0) [[likely]] {
      return p;
    }
    const char* tovabb;
    std::memcpy(&tovabb, p + sizeof eleje, sizeof tovabb);
    return tovabb;
  }

 private:
  struct blokk;
  struct elokeszites;
  // A continuation mark: eight zero bytes, then the address where the run goes on.
  static constexpr std::size_t jelMeret = 16;
  // What is always kept free after the newest allocation: space for a mark, and what may be read.
  static constexpr std::size_t tartalek = jelMeret > utanaOlvashato ? jelMeret : utanaOlvashato;

  void ujSzakasz(std::size_t meret);
  // What pages cost as far as this arena is concerned: as measured, or as it was told.
  rendszer::lapKoltseg koltseg() const;
  void lapmeretetValaszt(std::uintptr_t ig);
  bool nagyLapraErdemes(std::uintptr_t vege) const;
  // The bytes taken in all up to `p` in the newest block.
  std::uint64_t foglalt(std::uintptr_t p) const {
    return _elotte + (p - reinterpret_cast<std::uintptr_t>(_legujabb));
  }

  blokk* _legujabb = nullptr;  // the newest block; each block links to the one before it
  char* _teteje = nullptr;     // the first free byte of the newest block
  // How far allocations go before `ujSzakasz` is called again: the end of what has been faulted
  // in, or of the newest block.
  char* _vege = nullptr;
  const elore _mikor;
  bool _behozhato = true;  // whether the kernel faults memory in on request
  std::size_t _kovetkezo = 64 * 1024;
  std::uint64_t _elotte = 0;     // the bytes taken in the blocks before the newest
  std::uintptr_t _eldontve = 0;  // how far into the newest block the page size is decided
  elorejelzes _biztosan;
  std::uint64_t _nagyLapon = 0;
  std::uint64_t _nagyLapokVege = 0;

  // What is shared with the thread that runs `behozElore`.
  std::unique_ptr<elokeszites> _elo;
};
