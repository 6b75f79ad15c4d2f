// The records of a tree description, read ahead on a second thread.
//
// Reading a description is two jobs of about the same size: finding the tokens in the bytes, and
// building the entries they describe. The stream does the first while its caller does the second.
// It encodes the records into batches, a few of which are in flight at once; the caller takes the
// records one by one and hands each batch back once it has passed it. The first batch is read on
// the calling thread, so a small description never starts a thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <semaphore>
#include <string>
#include <string_view>
#include <thread>

#include "arena.h"
#include "leiras.h"

// How a load ended; `sor` is the line of the record at which it stopped early.
struct betoltes {
  enum allapot {
    teljes,        // every record was read
    hibasMeret,    // a size had no digits or was out of range
    csonka,        // the data ended before a record's name or size
    olvasasiHiba,  // reading the file failed
    marFeltoltve,  // the file system had been loaded before; nothing was read
  };
  allapot vege = teljes;
  std::uint64_t sor = 0;
};

// One record: `D name`, `F name size` or `# name`.
struct rekord {
  char tip;  // 'D', 'F' or '#'
  // The record's name; when the data ended before it, the name read last (empty if none was),
  // which is what the record takes effect with. Valid until the next call to `kovetkezo`.
  std::string_view nev;
  // For `F`: the size to record. A size that could not be read leaves the one read last.
  std::uint32_t meret;
  // How many bytes from the start of `nev` may be read: at least its length.
  std::size_t olvashato;
};

class rekordfolyam {
 public:
  // Bytes of encoded records per batch, unless the caller asks for another size.
  static constexpr std::size_t alapKoteg = 64 * 1024;

  // Reads `be` in batches of about `kotegMeret` bytes of records. While every batch is read and
  // waits for the caller, the reading thread calls `tetlen` until it returns false.
  explicit rekordfolyam(leiras be, std::size_t kotegMeret = alapKoteg,
                        std::function<bool()> tetlen = {});
  // Stops reading ahead and waits for the reading thread; called early, it may wait for a
  // read of the description to return.
  ~rekordfolyam();
  rekordfolyam(const rekordfolyam&) = delete;
  rekordfolyam& operator=(const rekordfolyam&) = delete;

  // Takes the next record. Returns false when there is none: the description has ended, or a
  // record could not be read whole, in which case it was the last one returned. Throws
  // std::bad_alloc when reading ran out of memory.
  bool kovetkezo(rekord& r) {
    if (_p == _hatar && !kovetkezoKoteg()) return false;
    r.tip = *_p;
    std::uint32_t hossz;
    std::memcpy(&hossz, _p + 1, sizeof hossz);
    std::memcpy(&r.meret, _p + 5, sizeof r.meret);
    r.nev = {_p + fej, hossz};
    r.olvashato = hossz + tulolvashato;
    _p += fej + hossz;
    return true;
  }

  // How the description ended, once `kovetkezo` has returned false.
  betoltes eredmeny() const { return _eredmeny; }

 private:
  // Encoded record: kind, name length, size, then the name's bytes.
  static constexpr std::size_t fej = 9;
  static void fejetIr(char* r, char tip, std::uint32_t hossz, std::uint32_t meret) {
    r[0] = tip;
    std::memcpy(r + 1, &hossz, sizeof hossz);
    std::memcpy(r + 5, &meret, sizeof meret);
  }

  // A batch's bytes are followed by this many more that may be read, so that the arena can copy
  // the short names in it in one fixed-size move.
  static constexpr std::size_t tulolvashato = arena::rovidNev;

  // Batches in flight. Each thread runs ahead of the other in bursts: with eight, the thread that
  // builds entries waited 7 to 35 ms for batches during a ten-million-entry load; with sixteen, a
  // megabyte, it seldom waits and the load takes 3 to 9 % less. Twenty-four or more gained nothing.
  static constexpr int kotegek = 16;
  struct koteg {
    std::unique_ptr<char[]> adat;
    std::size_t kapacitas = 0;
    std::size_t hossz = 0;
    bool utolso = false;  // no batch follows

    // Room for `n` more bytes after the first `hossz`; only a record with a huge name needs the
    // batch to grow.
    char* hely(std::size_t n) {
      if (kapacitas - hossz < n) novel(n);
      return adat.get() + hossz;
    }
    void novel(std::size_t n);
  };

  // Encodes records into `k` until it is full or the description ends.
  void tolt(koteg& k);
  void gyorsan(koteg& k);
  void olvasElore();
  bool kovetkezoKoteg();

  // The reader's state, on cache lines of its own so that the two threads do not contend for them;
  // the caller reads `_eredmeny` and `_hiba` only after taking the last batch.
  alignas(64) leiras _be;
  const std::size_t _kotegMeret;
  const std::function<bool()> _tetlen;
  int _kitoltott = 0;        // the batch to fill next
  std::uint32_t _meret = 0;  // the size read last
  // The name read last, as it stands in a batch: the one being filled or the one before it, which
  // is filled again only after all the others, since only the last batch may end without a record.
  // A record cut off before its name takes effect with it, so the reader writes it into that
  // record, copied to `_nevMasolat` first in case the batch moves to make room.
  std::string_view _nev;
  std::string _nevMasolat;
  betoltes _eredmeny;
  std::exception_ptr _hiba;

  alignas(64) koteg _kotegek[kotegek];
  // Batches go round in order: the reader fills one when `_ures` lets it, the caller takes one
  // when `_teli` does. Without a reading thread the caller fills each batch itself.
  std::counting_semaphore<kotegek + 1> _ures{0};
  std::counting_semaphore<kotegek + 1> _teli{0};
  std::thread _olvaso;
  std::atomic<bool> _leall = false;  // the caller no longer wants batches

  // The caller's position.
  alignas(64) int _akt = 0;
  const char* _p = nullptr;
  const char* _hatar = nullptr;
};
