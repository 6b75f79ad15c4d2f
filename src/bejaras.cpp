// The total-size walk: every directory's trace line, after those of the directories below it,
// without recursion, and the file system's total; see class.h.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "bitek.h"
#include "class.h"
#include "riport.h"

// The walk leaves a run after a few hundred bytes on average, but the runs of one level of the tree
// lie one after another, in the order the walk enters them.
static void bejarva(const bejegyzes* b) { riport::elokeres<1024>(b); }
// On the way back up a deep path, the walk meets directories that lie one before another in memory,
// long after it passed them.
static void visszafele(const directory* d) { riport::elokeres<-1024>(d); }

// The trace line of a directory, put together in the output buffer at once: the walk writes one
// for every directory of the tree.
static void nyomvonal(kimenet& ki, std::string_view nev, std::uint64_t osszeg) {
  constexpr std::string_view eleje = "\n*****TESZT: ", kozepe = " konyvtar total merete=";
  char* p = ki.ujSor(eleje.size() + kimenet::nevnekKell(nev) + kozepe.size() + kimenet::meretHossz);
  p = std::copy(eleje.begin(), eleje.end(), p);
  p = ki.nevetIr(p, nev);
  p = std::copy(kozepe.begin(), kozepe.end(), p);
  ki.lezar(ki.meret(p, osszeg));
}

namespace {

// A stack that grows by blocks and never moves what it holds, so a path of any depth costs its
// levels and little more. The blocks double from a page up to a megabyte: the stack of a small
// tree's walk is a small allocation from the heap.
template <typename T>
class verem {
 public:
  bool empty() const { return _p == _eleje && _blokk == 0; }
  // A move of the cursor, and only at the end of a block more: a walk pushes and pops for every
  // directory of the tree.
  void push(const T& x) {
    if (_p == _vege) [[unlikely]] {
      kovetkezoBlokk();
    }
    *_p++ = x;
  }
  T pop() {
    if (_p == _eleje) [[unlikely]] {
      elozoBlokk();
    }
    return *--_p;
  }

 private:
  // How many the block numbered `k` holds.
  static constexpr std::size_t blokkban(std::size_t k) {
    return (std::size_t{4096} << std::min<std::size_t>(k, 8)) / sizeof(T);
  }

  void kovetkezoBlokk() {
    const std::size_t k = _p == nullptr ? 0 : _blokk + 1;
    if (k == _blokkok.size()) _blokkok.push_back(std::make_unique_for_overwrite<T[]>(blokkban(k)));
    _blokk = k;
    _eleje = _p = _blokkok[k].get();
    _vege = _eleje + blokkban(k);
  }
  void elozoBlokk() {
    --_blokk;
    _eleje = _blokkok[_blokk].get();
    _p = _vege = _eleje + blokkban(_blokk);
  }

  std::vector<std::unique_ptr<T[]>> _blokkok;
  std::size_t _blokk = 0;  // the block that the cursor is in
  T* _eleje = nullptr;
  T* _p = nullptr;
  T* _vege = nullptr;
};

// The directories around the one the walk is in, nearest last. Each is kept as its distance from
// the directory below it, which lies in its run of entries, in as few bytes as that takes: down a
// chain each directory lies right before the next, and a level takes one byte rather than an
// address. Every level also keeps one bit for the walk.
class utvonal {
 public:
  // The most bytes a level takes: seven bits of each hold the distance, in steps of the arena's
  // alignment with its sign folded in, and the walk's bit, so directories less than 2^57 bytes
  // apart, which every system's address space ensures.
  static constexpr std::size_t szintenLegfeljebb = 8;

  bool empty() const { return _bajtok.empty(); }

  // The walk goes down from `kulso` into `belso`, one of its entries.
  void le(const directory* kulso, const directory* belso, bool bit) {
    const std::uint64_t v = bitek::elojelAlulra(tavolsag(kulso, belso)) << 1 | (bit ? 1 : 0);
    // Seven bits to a byte, the highest first and marked, so that `fel` knows where to stop.
    const int csoportok = std::max(1, (static_cast<int>(std::bit_width(v)) + 6) / 7);
    for (int i = csoportok - 1; i >= 0; --i) {
      _bajtok.push(
          static_cast<std::uint8_t>((v >> (7 * i) & 0x7F) | (i == csoportok - 1 ? 0x80 : 0)));
    }
  }

  // The walk goes back up from `belso`: the directory around it, and the bit kept with it.
  const directory* fel(const directory* belso, bool& bit) {
    std::uint64_t v = 0;
    for (int eltolas = 0;; eltolas += 7) {
      const std::uint8_t b = _bajtok.pop();
      v |= std::uint64_t{b & 0x7Fu} << eltolas;
      if ((b & 0x80) != 0) break;
    }
    bit = (v & 1) != 0;
    const std::int64_t lepes = bitek::elojelAlulrol(v >> 1);
    return reinterpret_cast<const directory*>(cim(belso) +
                                              static_cast<std::uintptr_t>(lepes) * arena::igazitas);
  }

 private:
  static std::uintptr_t cim(const directory* d) { return reinterpret_cast<std::uintptr_t>(d); }
  // Entries start at multiples of the arena's alignment, so their distance is counted in those.
  static std::int64_t tavolsag(const directory* kulso, const directory* belso) {
    return static_cast<std::int64_t>(cim(kulso) - cim(belso)) /
           static_cast<std::int64_t>(arena::igazitas);
  }

  verem<std::uint8_t> _bajtok;
};

}  // namespace

// The walk goes down the tree and back up with a stack of its own rather than by recursion: the
// description may nest directories ten million deep. Most levels of a deep path are directories
// whose last entry the walk is in, with no files before it, and keep only where the directory is:
// the memory a path takes is what its walk costs.
std::int64_t directory::getTotalSize(kimenet& ki) const {
  // The directories around the one the walk is in, each with whether `tobbi` holds a level for it.
  utvonal ut;
  // For those levels: how many of the directory's entries are left, from the one the walk is in
  // on, and its sum so far, in halves, so that a level takes 12 bytes rather than 16.
  struct allas {
    std::uint32_t maradt;
    std::uint32_t also, felso;
    std::uint64_t osszeg() const { return std::uint64_t{felso} << 32 | also; }
  };
  verem<allas> tobbi;
  static_assert(utvonal::szintenLegfeljebb + sizeof(allas) <= 20,
                "the walk keeps at most 20 bytes per level of depth");
  const directory* d = this;
  tartalom::iterator b = tartalma().begin();
  std::uint64_t s = 0;
  // Post order: a directory's trace line follows those of everything below it, and siblings come
  // in order.
  for (;;) {
    // The files up to the next directory or the end of the run, with the position and the sum in
    // registers: kept across the calls below, they would live in memory, and every file would wait
    // for the sum of the one before to be stored and loaded again.
    {
      tartalom::iterator i = b;
      std::uint64_t t = s;
      for (; i != tartalom::iterator(); ++i) {
        bejarva(&*i);
        if (i->konyvtar()) break;
        t += static_cast<const file&>(*i).meret();
      }
      b = i;
      s = t;
    }
    if (b == tartalom::iterator()) {
      nyomvonal(ki, d->nev(), s);
      if (ut.empty()) return static_cast<std::int64_t>(s);
      bool tobb;
      const directory* kulso = ut.fel(d, tobb);
      const allas a = tobb ? tobbi.pop() : allas{1, 0, 0};
      b = tartalom::iterator(d, a.maradt);
      d = kulso;
      visszafele(d);
      s += a.osszeg();
      ++b;
    } else {
      const bool csakEz = b.maradt() == 1 && s == 0;
      const directory* belso = &static_cast<const directory&>(*b);
      ut.le(d, belso, !csakEz);
      if (!csakEz) {
        tobbi.push(
            {b.maradt(), static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s >> 32)});
      }
      d = belso;
      b = d->tartalma().begin();
      s = 0;
    }
  }
}

std::int64_t fajlrendszer::getTotalSize() const { return _fo->getTotalSize(_ki); }
