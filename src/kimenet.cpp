// Flushing and error handling of the console output; see kimenet.h.
#include "kimenet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "bitek.h"

namespace {

constexpr std::size_t pufferMeret = 64 * 1024;
constexpr int csoMeret = 1024 * 1024;
constexpr std::string_view irasiHiba = "Nem sikerult irni a szabvanyos kimenetre\n";

}  // namespace

kimenet::kimenet(int fd, bool soronkent)
    : _fd(fd), _soronkent(soronkent), _puffer(pufferMeret, '\0') {
#if defined(F_SETPIPE_SZ)
  // A pipe holds 64 KiB unless asked for more, and then the program and whoever reads its output
  // wake each other for every block written: with a report of hundreds of megabytes that costs as
  // much as the writing. So a pipe is asked to hold 1 MiB, which Linux grants to any process by
  // default; where it does not, the pipe stays as it was.
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) &&
      ::fcntl(fd, F_GETPIPE_SZ) < csoMeret) {
    ::fcntl(fd, F_SETPIPE_SZ, csoMeret);
  }
#endif
}

kimenet::kimenet() : kimenet(-1, false) {}

char* kimenet::elojelNelkul(char* p, std::uint32_t n) {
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
char* kimenet::elojeles(char* p, std::int32_t n) {
  if (n < 0) *p++ = '-';
  return elojelNelkul(p,
                      n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n));
}

bool kimenet::irFajlba(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool kimenet::urit() {
  if (_fd >= 0 && _hossz > 0) {
    // After a failure the rest is dropped: nothing more can reach the reader intact.
    if (!_hibas && !irFajlba(_fd, tartalom())) _hibas = true;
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
  if (!_hibas && !irFajlba(_fd, s)) _hibas = true;
}

void kimenet::helyetCsinal(std::size_t n) {
  if (_fd >= 0) urit();
  if (n > _puffer.size() - _hossz) _puffer.resize(std::max(2 * _puffer.size(), _hossz + n));
}

void kimenet::hiba(std::string_view uzenet) {
  urit();
  if (_fd < 0) {
    _hibak += uzenet;
  } else {
    irFajlba(STDERR_FILENO, uzenet);
  }
}

void kimenet::kilep(int allapot) {
  if (!urit()) {
    hiba(irasiHiba);
    allapot = EXIT_FAILURE;
  }
  std::exit(allapot);
}
