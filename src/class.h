// The entry model and the file system.
//
// A file system is a tree of entries: directories, which hold other entries in the order they were
// added, and files, which have a size. The tree is loaded once from a tree description and answers
// three questions, each of which writes a report: the listing of the current directory (always the
// root), its direct statistics, and the total size of everything with a trace line per directory.
//
// Sizes, sums and counts are 32 bits wide. Sums wrap modulo 2^32; each report says whether it shows
// a value signed or unsigned.
//
// Entries are owned by their file system and released with it, all at once. Each directory links
// its entries in a list, so that adding one never moves or copies anything, and nothing walks the
// tree recursively: the description decides how deep it is. The total-size walk keeps its way back
// up in the tree itself, so the reports are for one thread at a time, like the rest of the model.
//
// What an entry costs is what limits the size of a tree: 24 bytes for a file, 32 for a directory,
// plus its name rounded up to 8 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "arena.h"
#include "kimenet.h"
#include "rekordfolyam.h"

class bejegyzes {
 public:
  enum tipus { D = 0, F = 1 };

  bejegyzes(const bejegyzes&) = delete;
  bejegyzes& operator=(const bejegyzes&) = delete;

  std::string getNev() const { return std::string(nev()); }
  // The name as stored, without a copy; valid as long as the file system.
  std::string_view nev() const {
    return {reinterpret_cast<const char*>(this) - _nevHossz, _nevHossz};
  }

  // `D` for a directory, `F` for a file.
  virtual tipus getTip() const = 0;

  // The same as `getTip() == D`, without a call: the reports ask it of every entry they visit.
  bool konyvtar() const { return _konyvtar; }

  // The entry's direct size. A file returns its size. A directory returns the sum, modulo 2^32, of
  // the sizes of the files it holds directly, and writes its statistics block to `ki`.
  virtual std::int32_t getMeret(kimenet& ki) const = 0;

  // The size of everything the entry holds, modulo 2^32. A file returns its size. A directory
  // writes a trace line with its total, shown unsigned, to `ki` for every directory of its subtree,
  // each after those of the directories below it, and returns its total read as signed. It needs
  // no memory beyond the output's, however deep the tree; it changes links of the subtree while it
  // runs and puts them back before it returns or throws, so nothing else may read the tree then.
  virtual std::int32_t getTotalSize(kimenet& ki) const = 0;

 protected:
  // The name has been copied right before the object by the file system's arena.
  bejegyzes(std::string_view nev, tipus t)
      : _nevHossz(static_cast<std::uint32_t>(nev.size()) & arena::leghosszabbNev),
        _konyvtar(t == D) {}
  ~bejegyzes() = default;

 private:
  friend class directory;

  bejegyzes* _kov = nullptr;  // the next entry of the directory that holds this one
  std::uint32_t _nevHossz : 31;
  std::uint32_t _konyvtar : 1;
};

class file final : public bejegyzes {
 public:
  tipus getTip() const override { return F; }
  std::int32_t getMeret(kimenet&) const override { return _meret; }
  std::int32_t getTotalSize(kimenet&) const override { return _meret; }

 private:
  friend class fajlrendszer;
  // Sizes of 2^31 or more are kept bit for bit and read back negative.
  file(std::string_view nev, std::uint32_t m)
      : bejegyzes(nev, F), _meret(static_cast<std::int32_t>(m)) {}

  std::int32_t _meret;
};

class directory final : public bejegyzes {
 public:
  // Appends `b`, which must be an entry of the same file system that no directory holds yet.
  void hozzaad(bejegyzes* b) {
    if (_utolso == nullptr) {
      b->_kov = b;
      _elsoTav = tavolsag(b);
    } else {
      b->_kov = _utolso->_kov;
      _utolso->_kov = b;
    }
    _utolso = b;
  }

  // The first entry, or null when the directory is empty.
  const bejegyzes* elso() const {
    if (_elsoTav != 0) {
      return reinterpret_cast<const bejegyzes*>(cim(this) + _elsoTav * lepes);
    }
    return _utolso == nullptr ? nullptr : _utolso->_kov;
  }
  // The entry after `b`, or null when `b` is the last.
  const bejegyzes* utana(const bejegyzes* b) const { return b == _utolso ? nullptr : b->_kov; }

  tipus getTip() const override { return D; }
  std::int32_t getMeret(kimenet& ki) const override;
  std::int32_t getTotalSize(kimenet& ki) const override;

  // Writes the listing of the directory's own entries to `ki`.
  void listaz(kimenet& ki) const;

 private:
  friend class fajlrendszer;
  explicit directory(std::string_view nev) : bejegyzes(nev, D) {}

  class bejaras;

  static std::intptr_t cim(const bejegyzes* b) { return reinterpret_cast<std::intptr_t>(b); }
  static constexpr auto lepes = static_cast<std::intptr_t>(arena::igazitas);
  // How far `elso` stands from the directory, in steps of the arena's alignment, or 0 when that
  // does not fit in 32 bits.
  std::int32_t tavolsag(const bejegyzes* elso) const {
    const std::intptr_t tav = (cim(elso) - cim(this)) / lepes;
    return tav >= INT32_MIN && tav <= INT32_MAX ? static_cast<std::int32_t>(tav) : 0;
  }

  // Where the first entry stands, as `tavolsag` gives it. A directory's entries are placed long
  // after it, when its own section is read, so a walk would otherwise wait for memory twice on
  // entering it: once for the last entry and once for the first. It fills what would be padding
  // after the base's fields. The total-size walk borrows it; see `getTotalSize`.
  std::int32_t _elsoTav = 0;
  // The entries form a ring through their `_kov` links, entered at the last one: appending needs
  // no walk, and a directory needs one pointer rather than two.
  bejegyzes* _utolso = nullptr;
};
static_assert(sizeof(directory) == 32, "the first entry's offset fits in the base's padding");

// What the program says on standard error when memory runs out, while loading or reporting.
inline constexpr std::string_view nincsMemoria =
    "Nincs eleg memoria a fajlrendszer felepitesehez\n";

class fajlrendszer {
 public:
  // An empty file system, whose reports go to `ki`.
  explicit fajlrendszer(kimenet& ki);
  fajlrendszer(const fajlrendszer&) = delete;
  fajlrendszer& operator=(const fajlrendszer&) = delete;

  // Loads the description in the file named `fname`, once. When the file cannot be opened or read,
  // writes "Problema van <fname> fajllal" and ends the process with status 1; when memory runs out,
  // says so on standard error and ends it with status 1. A load that stops early on a malformed
  // record keeps what it read and says where it stopped on standard error.
  void feltolt(const std::string& fname);

  // Loads the description held in `adat`, once; the same as `feltolt` without the file and the
  // exit.
  betoltes betolt(std::string_view adat, std::size_t koteg = rekordfolyam::alapKoteg);
  // Loads the description read from `fd`, `blokk` bytes at a time, once. Throws std::bad_alloc when
  // memory runs out. `koteg` is the size of the batches in which records are read ahead.
  betoltes betolt(int fd, std::size_t blokk, std::size_t koteg = rekordfolyam::alapKoteg);

  std::int32_t getTotalSize() const;
  std::int32_t getAktSize() const;
  void listazAkt() const;

  // Creates an entry that no directory holds yet. The file system owns it. `olvashato` bytes from
  // the name's start may be read, when that is more than the name; see `arena::nevvel`.
  directory* ujKonyvtar(std::string_view nev, std::size_t olvashato = 0);
  file* ujFajl(std::string_view nev, std::uint32_t meret, std::size_t olvashato = 0);

  const directory& fo() const { return *_fo; }
  kimenet& kimenete() const { return _ki; }
  directory& fo() { return *_fo; }

 private:
  bool elsoBetoltes();
  std::function<bool()> elotolto();
  betoltes beolvas(rekordfolyam& be);

  kimenet& _ki;
  arena _tar;
  directory* _fo;
  bool _ures = true;
  directory* _akt;
};
