// Preloaded into the program by the end-to-end tests: reads from any descriptor but standard input
// (and from standard input too where OLVASASI_HIBA_BEMENET is set) deliver at most
// OLVASASI_HIBA_UTAN bytes in all, then fail with EIO, as a failing disk would. Positioned reads,
// which several threads make at once, share the allowance.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<long>& maradt() {
  static std::atomic<long> m = [] {
    const char* e = std::getenv("OLVASASI_HIBA_UTAN");
    return e == nullptr ? -1L : std::atol(e);
  }();
  return m;
}

// How many of `n` bytes may be read, or -1 with EIO once none may.
ssize_t szabad(size_t n) {
  long m = maradt().load();
  for (;;) {
    if (m == 0) {
      errno = EIO;
      return -1;
    }
    const long k = static_cast<long>(n) < m ? static_cast<long>(n) : m;
    if (maradt().compare_exchange_weak(m, m - k)) return k;
  }
}

bool mindenOlvasas(int fd) {
  static const bool bemenetIs = std::getenv("OLVASASI_HIBA_BEMENET") != nullptr;
  return maradt().load() < 0 || (fd == STDIN_FILENO && !bemenetIs);
}

// Gives back what a read of `k` bytes allowed did not take.
ssize_t visszaad(ssize_t k, ssize_t olvasott) {
  if (olvasott < k) maradt() += static_cast<long>(k - (olvasott < 0 ? 0 : olvasott));
  return olvasott;
}

}  // namespace

extern "C" ssize_t read(int fd, void* puffer, size_t n) {
  if (mindenOlvasas(fd)) return syscall(SYS_read, fd, puffer, n);
  const ssize_t k = szabad(n);
  return k < 0 ? k : visszaad(k, syscall(SYS_read, fd, puffer, static_cast<size_t>(k)));
}

extern "C" ssize_t pread(int fd, void* puffer, size_t n, off_t hol) {
  if (mindenOlvasas(fd)) return syscall(SYS_pread64, fd, puffer, n, hol);
  const ssize_t k = szabad(n);
  return k < 0 ? k : visszaad(k, syscall(SYS_pread64, fd, puffer, static_cast<size_t>(k), hol));
}
