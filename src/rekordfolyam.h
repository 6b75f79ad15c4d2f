// The records of a tree description, read ahead on a second thread.
//
// Finding the records in the bytes and building the entries they describe are two jobs that can
// run side by side: the stream does the first while its caller does the second. It encodes the
// records into batches, a few of which are in flight at once; the caller takes the records one by
// one and hands each batch back once it has passed it. The first batch is read on the calling
// thread, so a small description never starts a thread. A thread that would wait for the other
// blocks until several batches are ready for it, so that the two threads wake each other once
// every few batches rather than for each.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "leiras.h"

// Bytes of records that the reading thread hands over at a time, unless the caller asks for
// another size.
inline constexpr std::size_t alapKoteg = 64 * 1024;

class rekordfolyam {
 public:
  // Reads `be` in batches of about `kotegMeret` bytes of records. After each batch, the thread
  // that filled it calls `haladas` with the bytes read from the description's file so far.
  explicit rekordfolyam(olvaso be, std::size_t kotegMeret = alapKoteg,
                        std::function<void(std::uint64_t)> haladas = {});
  // Stops reading ahead and waits for the reading thread; called early, it may wait for a read of
  // the description to return.
  ~rekordfolyam();
  rekordfolyam(const rekordfolyam&) = delete;
  rekordfolyam& operator=(const rekordfolyam&) = delete;

  // Takes the next record; its name is valid until the next call. Returns false when there is
  // none: the description has ended, or a record could not be read whole, in which case it was the
  // last one returned. Throws std::bad_alloc when reading ran out of memory.
  bool kovetkezo(rekord& r) {
    if (_p == _hatar && !kovetkezoKoteg()) return false;
    _p = kodolt::bont(_p, r);
    return true;
  }

  // How the records ended, once `kovetkezo` has returned false: `lepes::elfogyott` when the
  // description did, or `lepes::csonka` or `lepes::hibasMeret` for the record that could not be
  // read whole, which stands on line `utolsoSor()`.
  lepes vege() const { return _vege; }
  std::uint64_t utolsoSor() const { return _rekord.sor; }
  // The system's error number when reading the description failed, as opposed to ending; then the
  // records ended where it failed. Otherwise 0.
  int olvasasiHiba() const { return _be.olvasasiHiba(); }

 private:
  // A record in a batch: its tag, its name's length and its size, then the name's bytes.
  struct kodolt {
    static constexpr std::size_t elotag = 1 + 4 + 4;
    static char* ir(char* hova, const rekord& r);
    // The same for a record whose name may be read `bitek::rovidNev` bytes from its start, into
    // a batch with that much room after the name.
    static char* irSzokasos(char* hova, const rekord& r) {
      elotagotIr(hova, r);
      return bitek::nevetMasol(hova + elotag, r.nev.data(), r.nev.size());
    }
    static void elotagotIr(char* hova, const rekord& r) {
      const auto hossz = static_cast<std::uint32_t>(r.nev.size());
      hova[0] = r.tip;
      std::memcpy(hova + 1, &hossz, sizeof hossz);
      std::memcpy(hova + 5, &r.meret, sizeof r.meret);
    }
    static const char* bont(const char* p, rekord& r) {
      std::uint32_t hossz;
      r.tip = p[0];
      std::memcpy(&hossz, p + 1, sizeof hossz);
      std::memcpy(&r.meret, p + 5, sizeof r.meret);
      r.nev = {p + elotag, hossz};
      return p + elotag + hossz;
    }
  };

  // Batches in flight: enough that each thread can run ahead of the other for a while.
  static constexpr int kotegSzam = 16;
  // A thread that waits is woken once this many batches are ready for it, or when no more will be.
  static constexpr int ebreszto = 4;
  // Added to a count of batches when no more will be ready: the last batch has been filled, or the
  // caller no longer wants any.
  static constexpr int lezarva = 1 << 16;
  struct koteg {
    std::unique_ptr<char[]> adat;
    std::size_t kapacitas = 0;
    std::size_t hossz = 0;
    bool utolso = false;  // no batch follows

    // Room for `n` more bytes after the first `hossz`; only a record with a huge name needs the
    // batch to grow.
    char* vegere(std::size_t n) {
      if (kapacitas - hossz < n) novel(n);
      return adat.get() + hossz;
    }
    void novel(std::size_t n);
  };

  // Encodes records into `k` until it is full or the description ends.
  void kotegbeIr(koteg& k);
  // Encodes records of the usual shape from `itt` at `ki` until `hatar` or a record of another
  // shape, into `r` as well; returns where it stopped.
  static char* szokasosak(kurzor& itt, rekord& r, char* ki, const char* hatar);
  bool rekordotIr(koteg& k, lepes l);
  void olvasElore();
  bool kovetkezoKoteg();
  // Waits until `szamlalo` counts a batch or `lezarva`; a thread that has to block sleeps until
  // `ebreszto` batches are ready or `lezarva` is added. Returns the count.
  int var(std::atomic<int>& szamlalo);
  // Counts one more batch ready in `szamlalo`, and wakes its waiter once there are enough.
  void jelez(std::atomic<int>& szamlalo);
  // Wakes a thread asleep in `var`.
  void ebreszt();

  // The reader's state, on cache lines of its own so that the two threads do not contend for them;
  // the caller reads `_vege`, `_rekord` and `_hiba` only after taking the last batch.
  alignas(64) olvaso _be;
  const std::size_t _kotegMeret;
  const std::function<void(std::uint64_t)> _haladas;
  int _kitoltendo = 0;  // the batch to fill next
  rekord _rekord;       // the buffers of the record read last
  lepes _vege = lepes::elfogyott;
  std::exception_ptr _hiba;

  alignas(64) koteg _kotegek[kotegSzam];
  // Batches go round in order: the reader fills one when one is free, the caller takes one when
  // one is full. Without a reading thread the caller fills each batch itself. Each count is
  // written by both threads, so each has a cache line of its own.
  alignas(64) std::atomic<int> _szabad = 0;  // batches handed back and not yet being filled
  alignas(64) std::atomic<int> _teli = 0;    // batches filled and not yet taken
  std::mutex _alvo;                          // where a thread sleeps until a count changes
  std::condition_variable _ebredes;
  std::thread _szal;

  // The caller's position.
  alignas(64) int _kezben = 0;
  const char* _p = nullptr;
  const char* _hatar = nullptr;
};
