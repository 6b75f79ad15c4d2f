// Flushing and error handling of the console output; see kimenet.h.
#include "kimenet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "rendszer.h"

namespace {

constexpr std::size_t pufferMeret = 64 * 1024;
constexpr std::string_view irasiUzenet = "Nem sikerult irni a szabvanyos kimenetre";

}  // namespace

// Kept in memory, the output starts empty and grows as it fills: tests make one for each of
// thousands of tiny loads, and clearing a whole buffer for each costs more than the loads (under
// ThreadSanitizer most, which tracks every byte cleared).
kimenet::kimenet(int fd, bool terminal)
    : _fd(fd),
      _terminal(terminal),
      _utf8(terminal && idezes::utf8Kornyezet()),
      _puffer(fd >= 0 ? pufferMeret : 0, '\0') {
  // A pipe holds 64 KiB unless asked for more, and then the program and whoever reads its output
  // wake each other for every block written: with a report of hundreds of megabytes that costs as
  // much as the writing. So a pipe is asked to hold 1 MiB, which Linux grants to any process by
  // default; where it does not, the pipe stays as it was.
  if (fd >= 0) rendszer::csovetBovit(fd);
}

kimenet::kimenet() : kimenet(-1, false) {}

// A person cannot tell apart lines that reach the screen within a few milliseconds of each other.
void kimenet::sorvegenUrit() {
  constexpr auto terminalon = std::chrono::milliseconds(10);
  if (std::chrono::steady_clock::now() - _urites >= terminalon) urit();
}

bool kimenet::urit() {
  if (_haladasFut) haladasVege();
  if (_terminal) _urites = std::chrono::steady_clock::now();
  if (_fd >= 0 && _hossz > 0) {
    irja(_puffer.data(), _hossz);
    _hossz = 0;
  }
  return !_hibas;
}

void kimenet::irHosszu(std::string_view s) {
  if (_fd < 0) {
    _puffer.resize(std::max(2 * _puffer.size(), _hossz + s.size()));
    return ir(s);
  }
  urit();
  if (s.size() < _puffer.size()) return ir(s);
  irja(s.data(), s.size());
}

// After a failure the rest is dropped: nothing more can reach the reader intact.
void kimenet::irja(const char* p, std::size_t n) {
  if (_hibas) return;
  errno = 0;
  if (!rendszer::ir(_fd, p, n)) {
    _hibas = true;
    _irasiHiba = errno;
  }
}

// A name that need not lie in the arena, so it is not read past its end.
void kimenet::nevTerminalra(std::string_view n) {
  char* const p = ujSor(n.size());
  std::memcpy(p, n.data(), n.size());
  _hossz = static_cast<std::size_t>(idezes::terminalra(p, p + n.size(), _utf8) - _puffer.data());
}

void kimenet::bovit(std::size_t n) {
  if (_fd >= 0) urit();
  if (n > _puffer.size() - _hossz) _puffer.resize(std::max(2 * _puffer.size(), _hossz + n));
}

void kimenet::hiba(std::string_view uzenet) {
  urit();
  if (_fd < 0) {
    _hibak += uzenet;
  } else {
    rendszer::ir(rendszer::szabvanyosHiba, uzenet.data(), uzenet.size());
  }
}

void kimenet::kilep(int allapot) {
  if (!urit()) {
    std::string uzenet(irasiUzenet);
    if (_irasiHiba != 0) uzenet += std::string(": ") + std::strerror(_irasiHiba);
    hiba(uzenet + "\n");
    allapot = EXIT_FAILURE;
  }
  std::exit(allapot);
}

void kimenet::haladasIndul(std::uint64_t osszes) {
  if (_haladasKesleltetes.count() < 0) return;
  const std::lock_guard zar(_haladasZar);
  _haladasFut = true;
  _haladasAllapot = haladasAllapot::var;
  _haladasOsszes = osszes;
  _haladasKovetkezo = std::chrono::steady_clock::now() + _haladasKesleltetes;
}

void kimenet::haladas(std::uint64_t olvasott) {
  const double mb = static_cast<double>(olvasott) / 1e6;
  rajzol([&](char* sor, std::size_t n) {
    if (_haladasOsszes == 0) return std::snprintf(sor, n, "Beolvasva: %.1f MB", mb);
    const auto szazalek = std::min<std::uint64_t>(100, olvasott * 100 / _haladasOsszes);
    return std::snprintf(sor, n, "Beolvasva: %.1f MB / %.1f MB (%u %%)", mb,
                         static_cast<double>(_haladasOsszes) / 1e6,
                         static_cast<unsigned>(szazalek));
  });
}

void kimenet::bejarasHaladas(std::uint64_t konyvtarak, std::uint64_t bejegyzesek) {
  rajzol([&](char* sor, std::size_t n) {
    return std::snprintf(sor, n, "Bejarva: %llu konyvtar, %llu bejegyzes",
                         static_cast<unsigned long long>(konyvtarak),
                         static_cast<unsigned long long>(bejegyzesek));
  });
}

template <typename Szoveg>
void kimenet::rajzol(Szoveg szoveg) {
  const std::lock_guard zar(_haladasZar);
  if (_haladasAllapot == haladasAllapot::nincs) return;
  const auto most = std::chrono::steady_clock::now();
  if (most < _haladasKovetkezo) return;
  _haladasKovetkezo = most + std::chrono::milliseconds(100);
  // The cursor's place is saved before the first drawing and restored for each redrawing and the
  // erasing, so that the line may follow a question that is still waiting for its line end.
  char sor[128];
  std::memcpy(sor, _haladasAllapot == haladasAllapot::latszik ? "\0338" : "\0337", 2);
  const int n = szoveg(sor + 2, sizeof sor - 2 - 3);
  if (n < 0) return;
  const std::size_t hossz = 2 + std::min(static_cast<std::size_t>(n), sizeof sor - 2 - 3 - 1);
  std::memcpy(sor + hossz, "\033[K", 3);
  rendszer::ir(rendszer::szabvanyosHiba, sor, hossz + 3);
  _haladasAllapot = haladasAllapot::latszik;
}

void kimenet::haladasVege() {
  _haladasFut = false;
  const std::lock_guard zar(_haladasZar);
  if (_haladasAllapot == haladasAllapot::latszik) {
    constexpr std::string_view torol = "\0338\033[K";
    rendszer::ir(rendszer::szabvanyosHiba, torol.data(), torol.size());
  }
  _haladasAllapot = haladasAllapot::nincs;
}
