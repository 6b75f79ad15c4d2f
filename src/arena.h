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
// One thread allocates; nothing else touches the arena while it does. Several threads building one
// tree each have an arena of their own, whose blocks, all of one size, come from a `forras` that
// they share: a thread's last block is all that it leaves unused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

class arena {
 public:
  // Alignment of every allocation that `uj` makes.
  static constexpr std::size_t igazitas = alignof(void*);
  // How many bytes past the end of any allocation may be read, so that a short piece of one can
  // be copied in one move of a fixed size. Past the newest allocation as many may also be
  // written, until the next is made: a short piece can be copied into it the same way.
  static constexpr std::size_t utanaOlvashato = 64;

  class forras;

  arena() = default;
  // An arena whose blocks come from `f`, which must outlive it.
  explicit arena(forras& f) : _forras(&f) {}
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

  // Ends a run of allocations and returns room right after it for a continuation mark, which
  // `jelet` may write there later, when it is known where the run goes on: the next allocation
  // starts after the room.
  char* futamVege() {
    if (_teteje == nullptr) helyetCsinal(0);
    // What is kept free after the newest allocation holds the room.
    char* p = _teteje;
    _teteje += jelMeret;
    if (static_cast<std::size_t>(_vege - _teteje) < tartalek) helyetCsinal(0);
    return p;
  }
  // Writes at `hol`, room that `futamVege` returned, that the run goes on at `hova`.
  static void jelet(char* hol, const void* hova) {
    std::memset(hol, 0, sizeof(std::uint64_t));
    std::memcpy(hol + sizeof(std::uint64_t), &hova, sizeof hova);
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
  // Releases `b` and the blocks before it.
  static void felszabadit(blokk* b);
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
  forras* _forras = nullptr;
};

// Blocks for the arenas of several threads, cut under a lock from blocks of its own, which double
// from 1 MiB to 64 MiB. The arenas fault their blocks in themselves, each on its own thread.
class arena::forras {
 public:
  // The size of every block that it hands out, unless an arena needs a larger one.
  static constexpr std::size_t blokkMeret = 64 * 1024;

  forras() = default;
  forras(const forras&) = delete;
  forras& operator=(const forras&) = delete;
  ~forras();

  // `meret` bytes, a multiple of a page; throws std::bad_alloc when memory runs out.
  void* ad(std::size_t meret);

 private:
  std::mutex _zar;
  blokk* _legujabb = nullptr;
  char* _teteje = nullptr;
  std::size_t _kovetkezo = 1024 * 1024;
};
