// The entry model and the file system.
//
// A file system is a tree of entries: directories, which hold other entries in the order they were
// added, and files, which have a size. The tree is loaded once from a tree description and answers
// three questions, each of which writes a report: the listing of the current directory (always the
// root), its direct statistics, and the total size of everything with a trace line per directory.
//
// The tree's invariants:
// - Every entry but the root (named by one backslash) is held by exactly one directory; nothing
//   points back up.
// - Entries are created only by their file system and never changed, moved or released before the
//   file system is. One by one, each is appended to its directory in the same call; a load on
//   several threads creates them in runs, which it gives to their directories once they are built.
// - A directory's entries lie in one run of the file system's arena, in the order they were added
//   (elrendezes.h says how each lies), so they are created in one go.
// - A file's size is kept whole, and sums are 64 bits wide, wrapping modulo 2^64; a report shows
//   them as wide as its output shows sizes (32 bits for the description format, see szelesseg.h),
//   and each report says whether it shows a value signed or unsigned. Counts are 32 bits wide.
// - The reports only read the tree: several may run on one tree at once, each writing to an output
//   of its own. Nothing walks the tree recursively: the description decides how deep it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "arena.h"
#include "bitek.h"
#include "elrendezes.h"
#include "kimenet.h"

// A name in storage that may be read `bitek::rovidNev` bytes from its start, also past its end, so
// that it is copied into its entry in one move.
struct tagasNev {
  std::string_view nev;
};

class bejegyzes {
 public:
  enum tipus { D = 0, F = 1 };

  bejegyzes(const bejegyzes&) = delete;
  bejegyzes& operator=(const bejegyzes&) = delete;

  std::string getNev() const { return std::string(nev()); }
  // The name as stored, without a copy; valid as long as the file system.
  std::string_view nev() const { return {nevEleje(), nevHossz()}; }

  // `D` for a directory, `F` for a file.
  virtual tipus getTip() const = 0;
  // The same as `getTip() == D`, without a call: the reports ask it of every entry they visit.
  bool konyvtar() const { return _konyvtar != 0; }

  // The entry's direct size, read as signed. A file returns its size. A directory returns the sum
  // of the sizes of the files it holds directly, and writes its statistics block to `ki`.
  virtual std::int64_t getMeret(kimenet& ki) const = 0;

  // The size of everything the entry holds, read as signed. A file returns its size. A directory
  // writes a trace line with its total, shown unsigned, to `ki` for every directory of its subtree,
  // each after those of the directories below it, and returns its total.
  virtual std::int64_t getTotalSize(kimenet& ki) const = 0;

 protected:
  // An entry is built only by its file system, on `elrendezes::meret` bytes of its arena; a file
  // whose size takes eight bytes says so with `szelesMeret`.
  bejegyzes(tagasNev nev, tipus t, bool szelesMeret = false);
  ~bejegyzes() = default;

  // The fields of a kind of entry come right after the name, so they are copied in and out rather
  // than declared: `T` stands `hol` bytes into them.
  template <typename T>
  T mezo(std::size_t hol) const {
    T ertek;
    std::memcpy(&ertek, cim() + mezokKezdete() + hol, sizeof ertek);
    return ertek;
  }
  template <typename T>
  void mezotIr(std::size_t hol, const T& ertek) {
    std::memcpy(szoba() + mezokKezdete() + hol, &ertek, sizeof ertek);
  }
  // The same while the entry is being built from `nev`, whose length is known without reading it
  // back, unless it is a file whose size takes eight bytes.
  template <typename T>
  void mezotIr(tagasNev nev, std::size_t hol, const T& ertek) {
    const std::size_t n = nev.nev.size();
    std::memcpy(szoba() + elrendezes::mezokKezdete(n, n >= elrendezes::hosszuNev) + hol, &ertek,
                sizeof ertek);
  }
  // Whether the entry is a file whose size takes eight bytes.
  bool szelesMeret() const {
    return _rovidNev == elrendezes::hosszuNev && (hosszuSzo() & elrendezes::szelesMeretJel) != 0;
  }

 private:
  friend class fajlrendszer;
  friend class directory;

  // The bytes that the entry takes in its arena.
  std::size_t terjedelme() const {
    if (_rovidNev == elrendezes::hosszuNev) [[unlikely]] {
      return elrendezes::meret(konyvtar(), nevHossz(), szelesMeret());
    }
    return elrendezes::rovidMeret(konyvtar(), _rovidNev);
  }
  const char* cim() const { return reinterpret_cast<const char*>(this); }
  // The entry's room in its arena, which runs on past the object: written through the object's
  // own address, GCC would take the name and the fields for an overflow of the object.
  char* szoba() { return bitek::kovethetetlen(reinterpret_cast<char*>(this)); }
  std::size_t nevHossz() const {
    if (_rovidNev != elrendezes::hosszuNev) return _rovidNev;
    return hosszuSzo() & ~elrendezes::szelesMeretJel;
  }
  // The long form's word.
  std::uint32_t hosszuSzo() const {
    std::uint32_t szo;
    std::memcpy(&szo, cim() + elrendezes::fej, sizeof szo);
    return szo;
  }
  const char* nevEleje() const {
    return cim() + elrendezes::nevKezdete(_rovidNev == elrendezes::hosszuNev);
  }
  // Where the kind's fields start: every entry that a report visits asks it.
  std::size_t mezokKezdete() const {
    if (_rovidNev != elrendezes::hosszuNev) [[likely]] {
      return elrendezes::fej + _rovidNev;
    }
    return elrendezes::mezokKezdete(nevHossz(), true);
  }

  std::uint8_t _rovidNev : 7;  // the name's length, or `hosszuNev` for the long form
  std::uint8_t _konyvtar : 1;
  // The name's first bytes, or the long form's word: the rest of the object, which no kind may
  // take for fields of its own.
  char _nevEleje[sizeof(void*) - 1];
};

class file final : public bejegyzes {
 public:
  tipus getTip() const override { return F; }
  std::int64_t getMeret(kimenet&) const override { return static_cast<std::int64_t>(meret()); }
  std::int64_t getTotalSize(kimenet&) const override { return static_cast<std::int64_t>(meret()); }

  // The size as it was given.
  std::uint64_t meret() const {
    if (szelesMeret()) [[unlikely]] {
      return mezo<std::uint64_t>(0);
    }
    return mezo<std::uint32_t>(0);
  }

  // Whether a file of size `meret` takes eight bytes for it.
  static constexpr bool szeles(std::uint64_t meret) { return meret > UINT32_MAX; }

 private:
  friend class fajlrendszer;
  file(tagasNev nev, std::uint64_t meret) : bejegyzes(nev, F, szeles(meret)) {
    if (szeles(meret)) [[unlikely]] {
      mezotIr(0, meret);
      return;
    }
    mezotIr(nev, 0, static_cast<std::uint32_t>(meret));
  }
};

class directory final : public bejegyzes {
 public:
  // The directory's entries in the order they were added.
  class tartalom;
  tartalom tartalma() const;

  tipus getTip() const override { return D; }
  std::int64_t getMeret(kimenet& ki) const override;
  std::int64_t getTotalSize(kimenet& ki) const override;

  // Writes the listing of the directory's own entries to `ki`.
  void listaz(kimenet& ki) const;

 private:
  friend class fajlrendszer;
  // Appends `b`, the entry that its file system has just created for this directory. Inline, as
  // the loader appends an entry for nearly every record.
  void hozzaad(bejegyzes* b) {
    const std::uint32_t n = darab();
    // No run of entries that memory could hold is that long; a count that wrapped would lose them.
    if (n == UINT32_MAX) [[unlikely]] {
      throw std::bad_alloc();
    }
    if (n == 0) mezotIr(elsoMezo, static_cast<const bejegyzes*>(b));
    mezotIr(darabMezo, n + 1);
  }
  std::uint32_t darab() const { return mezo<std::uint32_t>(darabMezo); }

  explicit directory(tagasNev nev) : bejegyzes(nev, D) {
    mezotIr(nev, elsoMezo, static_cast<const bejegyzes*>(nullptr));
    mezotIr(nev, darabMezo, std::uint32_t{0});
  }

  // The entry after `b` in the run that holds it; there must be one.
  static const bejegyzes* utana(const bejegyzes* b) {
    return reinterpret_cast<const bejegyzes*>(arena::folytatas(b->cim() + b->terjedelme()));
  }

  // Its fields: where the run of its entries starts in the arena, and how many there are.
  static constexpr std::size_t elsoMezo = 0;
  static constexpr std::size_t darabMezo = sizeof(const bejegyzes*);
};

class directory::tartalom {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = bejegyzes;
    using difference_type = std::ptrdiff_t;
    using pointer = const bejegyzes*;
    using reference = const bejegyzes&;

    iterator() = default;
    const bejegyzes& operator*() const { return *_b; }
    const bejegyzes* operator->() const { return _b; }
    iterator& operator++() {
      if (--_maradt != 0) _b = utana(_b);
      return *this;
    }
    iterator operator++(int) {
      iterator regi = *this;
      ++*this;
      return regi;
    }
    bool operator==(const iterator& m) const { return _maradt == m._maradt; }

    // How many entries are left from this one on.
    std::uint32_t maradt() const { return _maradt; }

   private:
    friend class tartalom;
    friend class directory;
    iterator(const bejegyzes* b, std::uint32_t maradt) : _b(b), _maradt(maradt) {}

    const bejegyzes* _b = nullptr;
    std::uint32_t _maradt = 0;
  };

  iterator begin() const { return {_elso, _darab}; }
  iterator end() const { return {}; }

 private:
  friend class directory;
  tartalom(const bejegyzes* elso, std::uint32_t darab) : _elso(elso), _darab(darab) {}

  const bejegyzes* _elso;
  std::uint32_t _darab;
};

inline directory::tartalom directory::tartalma() const {
  return {mezo<const bejegyzes*>(elsoMezo), mezo<std::uint32_t>(darabMezo)};
}

class fajlrendszer {
 public:
  // Where `feltolt` reads the description from: the file it names, or standard input, which the
  // name then stands for in messages.
  enum class honnan { fajlbol, bemenetrol };

  // An empty file system, whose reports go to `ki`.
  explicit fajlrendszer(kimenet& ki);
  fajlrendszer(const fajlrendszer&) = delete;
  fajlrendszer& operator=(const fajlrendszer&) = delete;

  // Loads the description in the file named `fname`, once, its sizes read as wide as the output
  // shows them; defined with the loader. When the file cannot be opened or read, writes "Problema
  // van <fname> fajllal" and ends the process with status 1; when memory runs out, says so on
  // standard error and ends it with status 1. A load that stops early on a malformed record keeps
  // what it read and says where it stopped on standard error. A second call says that the file
  // system is loaded already, and reads nothing.
  void feltolt(const std::string& fname, honnan h = honnan::fajlbol);

  std::int64_t getTotalSize() const;
  std::int64_t getAktSize() const;
  void listazAkt() const;

  // Creates an entry and appends it to `hova`; the file system owns it. A directory's entries lie
  // in one run, so they are created in one go: adding to a directory again after entries have been
  // added to another throws std::logic_error.
  directory* ujKonyvtar(directory& hova, std::string_view nev);
  file* ujFajl(directory& hova, std::string_view nev, std::uint64_t meret);
  // The same for a name in storage that leaves room after it.
  directory* ujKonyvtar(directory& hova, tagasNev nev);
  file* ujFajl(directory& hova, tagasNev nev, std::uint64_t meret);

  const directory& fo() const { return *_fo; }
  directory& fo() { return *_fo; }

  // A builder of entries for one thread of a load, with an arena of its own.
  class epito;
  // A new builder; not to be called while builders are at work.
  epito ujEpito();
  // Gives `d`, which holds nothing yet, the run of `darab` entries that starts at `elso` (built in
  // one builder, or in several with continuation marks between them). Throws std::bad_alloc for
  // a run longer than a directory can count.
  static void futamotAd(directory& d, const bejegyzes* elso, std::uint64_t darab);

 private:
  // The room of an entry with the name `nev`; `szelesMeret` for a file whose size takes eight
  // bytes. Inline, as the loader creates an entry for nearly every record.
  static std::size_t helye(bejegyzes::tipus t, std::string_view nev, bool szelesMeret = false) {
    // An entry records its name's length in 31 bits; memory could not hold a longer name anyway.
    if (nev.size() > elrendezes::leghosszabbNev) [[unlikely]] {
      throw std::bad_alloc();
    }
    return elrendezes::meret(t == bejegyzes::D, nev.size(), szelesMeret);
  }

  // Checks that `hova` may take the next entry: it is the directory being filled, or it is empty.
  void futamba(const directory& hova) {
    if (&hova != _futamKonyvtara) [[unlikely]] {
      ujFutam(hova);
    }
  }
  void ujFutam(const directory& hova);
  // The root, named "\\", which no directory holds.
  directory* gyoker();

  kimenet& _ki;
  arena _tar;
  arena::forras _forras;                       // the blocks of the builders' arenas
  std::vector<std::unique_ptr<arena>> _tarak;  // the builders' arenas
  directory* _fo;
  bool _ures = true;
  directory* _akt;
  const directory* _futamKonyvtara = nullptr;  // the directory whose run of entries is the newest
};

class fajlrendszer::epito {
 public:
  // Entries that belong to no directory yet, each in the arena right after the one created before
  // it by this builder, unless `futamVege` was called in between.
  directory* konyvtar(tagasNev nev) {
    return new (_tar->uj(helye(bejegyzes::D, nev.nev))) directory(nev);
  }
  file* fajl(tagasNev nev, std::uint64_t meret) {
    return new (_tar->uj(helye(bejegyzes::F, nev.nev, file::szeles(meret)))) file(nev, meret);
  }
  // Ends the run of the entries created so far; see `arena::futamVege`.
  char* futamVege() { return _tar->futamVege(); }

 private:
  friend class fajlrendszer;
  explicit epito(arena& tar) : _tar(&tar) {}

  arena* _tar;
};
