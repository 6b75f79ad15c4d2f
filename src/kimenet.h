// Buffered console output.
//
// Every report of the program goes through one `kimenet`. It writes to a file descriptor in large
// blocks, or, with no descriptor, collects everything in memory for tests and the fuzzer. Into a
// file or a pipe the output is flushed when the buffer fills; on a terminal also at an end of line
// once a few milliseconds have passed since the last flush, so that every line reaches the screen
// promptly without a write for each of millions of lines. Either way it is flushed before anything
// that may wait or take long (`urit`), before anything goes to standard error, and on every exit.
// A failed write is remembered and makes the run fail at its end instead of being taken for
// success.
//
// A name from outside is written with `nev` or `nevetIr`: at a terminal its control characters
// show as '?' (see idezes.h), elsewhere its bytes are written as they are. A size is written as
// wide as the output shows sizes (szelesseg.h).
//
// While a long load runs, a line on standard error may show how far it got; it is drawn where the
// cursor stands and erased before anything else is written, so the screen ends up as without it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "bitek.h"
#include "idezes.h"
#include "szelesseg.h"

class kimenet {
 public:
  // Writes to `fd`, flushing at ends of lines as a terminal needs when `terminal` is set. A pipe
  // is asked to hold 1 MiB.
  kimenet(int fd, bool terminal);
  // Keeps everything in memory: `tartalom()` is standard output, `hibak()` standard error.
  kimenet();
  kimenet(const kimenet&) = delete;
  kimenet& operator=(const kimenet&) = delete;

  void ir(std::string_view s) {
    if (s.size() > _puffer.size() - _hossz) return irHosszu(s);
    std::memcpy(_puffer.data() + _hossz, s.data(), s.size());
    _hossz += s.size();
  }

  // Any name, such as one from the command line.
  void nev(std::string_view n) {
    if (_terminal) [[unlikely]] {
      return nevTerminalra(n);
    }
    ir(n);
  }
  // Copies the name `n` of an entry to `p`, in a line from `ujSor` with room for
  // `kimenet::nevnekKell(n)`, and returns the end of the copy. A name in the entries' arena may be
  // read past its end, so it is copied as `bitek::nevetMasol` copies; what lands past its end is
  // overwritten by the rest of the line.
  char* nevetIr(char* p, std::string_view n) const {
    char* const vege = bitek::nevetMasol(p, n.data(), n.size());
    if (_terminal) [[unlikely]] {
      return idezes::terminalra(p, vege, _utf8);
    }
    return vege;
  }
  static constexpr std::size_t nevnekKell(std::string_view n) {
    return n.size() > bitek::rovidNev ? n.size() : bitek::rovidNev;
  }

  // A number in plain decimal, with a minus sign when negative.
  void elojeles(std::int32_t n) {
    char jegyek[szamHossz];
    ir({jegyek, static_cast<std::size_t>(elojeles(jegyek, n) - jegyek)});
  }

  // The most bytes that `elojeles` and `elojelNelkul` write at `p`, some of them past the end that
  // they return.
  static constexpr std::size_t szamHossz = 11;

  // Writes `n` in plain decimal at `p` and returns the end of the digits.
  static char* elojelNelkul(char* p, std::uint32_t n);
  // The same with a minus sign when `n` is negative.
  static char* elojeles(char* p, std::int32_t n);
  // The same for 64-bit numbers, in at most `meretHossz` bytes.
  static char* elojelNelkul64(char* p, std::uint64_t n);
  static char* elojeles64(char* p, std::int64_t n);
  static constexpr std::size_t meretHossz = 20;

  // Sizes are shown by their low 32 bits, as the description format defines them, unless the
  // output is asked to show them 64 bits wide.
  void meretek(szelesseg sz) { _szelesseg = sz; }
  szelesseg meretek() const { return _szelesseg; }
  // Writes the size `m` at `p` as wide as sizes are shown, unsigned or read as signed, and returns
  // the end of the digits; in at most `meretHossz` bytes.
  char* meret(char* p, std::uint64_t m) const {
    if (_szelesseg == szelesseg::bit32) return elojelNelkul(p, static_cast<std::uint32_t>(m));
    return elojelNelkul64(p, m);
  }
  char* elojelesMeret(char* p, std::int64_t m) const {
    if (_szelesseg == szelesseg::bit32) return elojeles(p, static_cast<std::int32_t>(m));
    return elojeles64(p, m);
  }
  void elojelesMeret(std::int64_t m) {
    char jegyek[meretHossz];
    ir({jegyek, static_cast<std::size_t>(elojelesMeret(jegyek, m) - jegyek)});
  }

  // Room for a line of up to `n` bytes at the end of the buffer, which grows if it is smaller than
  // that. The caller writes the line there and passes its end to `lezar`, which ends it: a line put
  // together from several pieces checks the room once instead of once per piece.
  char* ujSor(std::size_t n) {
    if (n + 1 > _puffer.size() - _hossz) bovit(n + 1);
    return _puffer.data() + _hossz;
  }
  // Ends the line written from `ujSor` up to `vege`.
  void lezar(char* vege) {
    *vege++ = '\n';
    _hossz = static_cast<std::size_t>(vege - _puffer.data());
    if (_terminal) sorvegenUrit();
  }

  // Ends a line: on a terminal it reaches the screen within about 10 ms.
  void sorvege() { lezar(ujSor(0)); }

  // Writes out what is buffered, as before anything that may wait or take long. Returns false if
  // any write so far has failed.
  bool urit();

  // Whether every write so far has succeeded.
  bool rendben() const { return !_hibas; }

  // Flushes standard output, then writes `uzenet` to standard error.
  void hiba(std::string_view uzenet);

  // Flushes and ends the process with `allapot`, or with 1 and a message on standard error if
  // standard output could not be written.
  [[noreturn]] void kilep(int allapot);

  // Shows the progress of loads on standard error, which must be a terminal, once a load has run
  // for `kesleltetes`.
  void haladastMutat(std::chrono::milliseconds kesleltetes) { _haladasKesleltetes = kesleltetes; }
  // A load of a description of `osszes` bytes (0 when not known) starts.
  void haladasIndul(std::uint64_t osszes);
  // The load has read `olvasott` bytes: redraws the progress line, at most ten times a second. May
  // be called from another thread while this one loads; the first write after it ends the line.
  void haladas(std::uint64_t olvasott);
  // The same for a walk that has listed `konyvtarak` directories with `bejegyzesek` entries.
  void bejarasHaladas(std::uint64_t konyvtarak, std::uint64_t bejegyzesek);

  std::string_view tartalom() const { return {_puffer.data(), _hossz}; }
  const std::string& hibak() const { return _hibak; }

 private:
  void sorvegenUrit();
  void nevTerminalra(std::string_view n);
  void irja(const char* p, std::size_t n);
  void haladasVege();
  // Draws the progress line that `szoveg(sor, n)` puts at `sor`, as snprintf does.
  template <typename Szoveg>
  void rajzol(Szoveg szoveg);
  void irHosszu(std::string_view s);
  void bovit(std::size_t n);

  int _fd;
  bool _terminal;
  szelesseg _szelesseg = szelesseg::bit32;
  bool _utf8 = false;  // at a terminal: whether it reads UTF-8
  std::chrono::steady_clock::time_point _urites{};
  bool _hibas = false;
  int _irasiHiba = 0;
  std::string _puffer;  // its size is the capacity; the first `_hossz` bytes are pending output
  std::size_t _hossz = 0;
  std::string _hibak;

  std::chrono::milliseconds _haladasKesleltetes{-1};  // negative: no progress is shown
  bool _haladasFut = false;                           // a load's progress may be on the screen
  // Shared with the thread that reports the progress.
  std::mutex _haladasZar;
  enum class haladasAllapot { nincs, var, latszik } _haladasAllapot = haladasAllapot::nincs;
  std::uint64_t _haladasOsszes = 0;
  std::chrono::steady_clock::time_point _haladasKovetkezo{};
};

inline char* kimenet::elojelNelkul(char* p, std::uint32_t n) {
  if (n >= 100'000'000) {
    const std::uint32_t elol = n / 100'000'000;
    if (elol >= 10) *p++ = static_cast<char>('0' + elol / 10);
    *p++ = static_cast<char>('0' + elol % 10);
    const std::uint64_t jegyek = bitek::nyolcJegy(n % 100'000'000) | bitek::mindenBajtban('0');
    std::memcpy(p, &jegyek, sizeof jegyek);
    return p + 8;
  }
  // A single digit, such as the 0 of every empty directory, needs no more.
  if (n < 10) {
    *p = static_cast<char>('0' + n);
    return p + 1;
  }
  // Leading zeros are the low bytes that hold 0.
  const std::uint64_t jegyek = bitek::nyolcJegy(n);
  const unsigned nullak = bitek::legalso(jegyek) / 8;
  const std::uint64_t szoveg = (jegyek | bitek::mindenBajtban('0')) >> (8 * nullak);
  std::memcpy(p, &szoveg, sizeof szoveg);
  return p + 8 - nullak;
}
inline char* kimenet::elojeles(char* p, std::int32_t n) {
  if (n < 0) *p++ = '-';
  return elojelNelkul(p,
                      n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n));
}

inline char* kimenet::elojelNelkul64(char* p, std::uint64_t n) {
  if (n <= UINT32_MAX) return elojelNelkul(p, static_cast<std::uint32_t>(n));
  constexpr std::uint64_t e8 = 100'000'000, e16 = e8 * e8;
  const auto nyolc = [](char* q, std::uint64_t v) {
    const std::uint64_t jegyek =
        bitek::nyolcJegy(static_cast<std::uint32_t>(v)) | bitek::mindenBajtban('0');
    std::memcpy(q, &jegyek, sizeof jegyek);
    return q + 8;
  };
  if (n < e16) return nyolc(elojelNelkul(p, static_cast<std::uint32_t>(n / e8)), n % e8);
  p = elojelNelkul(p, static_cast<std::uint32_t>(n / e16));
  return nyolc(nyolc(p, n % e16 / e8), n % e8);
}
inline char* kimenet::elojeles64(char* p, std::int64_t n) {
  if (n < 0) *p++ = '-';
  return elojelNelkul64(p,
                        n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
}
