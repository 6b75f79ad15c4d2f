// Storage for the entries of one file system.
//
// Entries are carved out of large blocks, one right after another in the order they are created,
// and released all at once with the arena. A directory's entries are created in one unbroken run
// (its section of the description), so they lie in one run of memory too, and the directory needs
// to know only where its run starts and how long it is. Where a block cannot hold the next entry, a
// continuation mark at the end of the run so far says where the run goes on.
//
// Blocks start small, so that a tiny description costs nothing noticeable, and double up to a cap.
// Fresh memory costs a page fault per page on its first touch; the arena has it faulted in a
// stretch at a time, in one call, as allocations reach it, and puts the large blocks on huge pages.
// One thread allocates; nothing else touches the arena while it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class arena {
 public:
  // Alignment of every allocation that `uj` makes.
  static constexpr std::size_t igazitas = alignof(void*);
  // How many bytes past the end of any allocation may be read, so that a short piece of one can
  // be copied in one move of a fixed size. Past the newest allocation as many may also be
  // written, until the next is made: a short piece can be copied into it the same way.
  static constexpr std::size_t utanaOlvashato = 64;

  arena() = default;
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  ~arena();

  // Allocates `meret` bytes, a multiple of `igazitas`, right where the allocation before ended,
  // or else in a new block, with a continuation mark where the one before ended. The caller must
  // fill the first eight bytes of every allocation with anything but zeros, which is how a mark
  // starts. Throws std::bad_alloc when memory runs out.
  void* uj(std::size_t meret) {
    if (static_cast<std::size_t>(_vege - _teteje) < meret + tartalek) [[unlikely]] {
      helyetCsinal(meret);
    }
    char* p = _teteje;
    _teteje += meret;
    return p;
  }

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
  // A continuation mark: eight zero bytes, then the address where the run goes on.
  static constexpr std::size_t jelMeret = 16;
  // What is always kept free after the newest allocation: space for a mark, and what may be read.
  static constexpr std::size_t tartalek = jelMeret > utanaOlvashato ? jelMeret : utanaOlvashato;

  // Makes room for `meret` bytes: faults in the next stretch of the newest block, or starts a new
  // block.
  void helyetCsinal(std::size_t meret);
  void ujBlokk(std::size_t kell);

  blokk* _legujabb = nullptr;  // the newest block; each block links to the one before it
  char* _teteje = nullptr;     // the first free byte of the newest block
  // How far allocations go before `helyetCsinal` is called again: the end of what has been faulted
  // in.
  char* _vege = nullptr;
  bool _behozhato = true;  // whether the system faults memory in on request
  std::size_t _kovetkezo = 64 * 1024;
};
