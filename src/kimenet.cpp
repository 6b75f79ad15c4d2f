// Flushing and error handling of the console output; see kimenet.h.
#include "kimenet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>

namespace {

constexpr std::size_t pufferMeret = 64 * 1024;
constexpr int csoMeret = 1024 * 1024;
// What the writing thread is handed at a time. On a report of 570 MB into a pipe of 1 MiB, blocks
// of 256 KiB gained less, and blocks of 1 MiB about as much for another megabyte of memory.
constexpr std::size_t atadasMeret = 512 * 1024;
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

kimenet::~kimenet() {
  urit();
  if (!_iro.joinable()) return;
  _leall = true;
  _atadas.release();
  _iro.join();
}

void kimenet::iro() {
  for (;;) {
    _atadas.acquire();
    if (_leall) return;
    if (!irFajlba(_fd, {_atadott.data(), _atadottHossz})) _atadottHibas = true;
    _megirva.release();
  }
}

void kimenet::bevar() {
  if (!_atadva) return;
  _megirva.acquire();
  _atadva = false;
  if (_atadottHibas) _hibas = true;
}

void kimenet::atad() {
  bevar();
  if (_soronkent || _hibas) {
    urit();
    return;
  }
  if (!_iro.joinable()) {
    try {
      _atadott.resize(std::max(atadasMeret, _puffer.size()));
      _puffer.resize(_atadott.size());
      _iro = std::thread([this] { iro(); });
    } catch (const std::exception&) {
      urit();
      return;
    }
  }
  _atadott.swap(_puffer);
  _atadottHossz = _hossz;
  _hossz = 0;
  _atadva = true;
  _atadas.release();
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
  bevar();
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
  atad();
  if (s.size() < _puffer.size()) return ir(s);
  urit();
  if (!_hibas && !irFajlba(_fd, s)) _hibas = true;
}

void kimenet::helyetCsinal(std::size_t n) {
  if (_fd >= 0) atad();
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
