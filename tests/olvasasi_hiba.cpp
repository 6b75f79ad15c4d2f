// Preloaded into the program by the end-to-end tests: reads from any descriptor but standard input
// (and from standard input too where OLVASASI_HIBA_BEMENET is set) deliver at most
// OLVASASI_HIBA_UTAN bytes in all, then fail with EIO, as a failing disk would.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" ssize_t read(int fd, void* puffer, size_t n) {
  static long maradt = [] {
    const char* e = std::getenv("OLVASASI_HIBA_UTAN");
    return e == nullptr ? -1L : std::atol(e);
  }();
  static const bool bemenetIs = std::getenv("OLVASASI_HIBA_BEMENET") != nullptr;
  if ((fd == STDIN_FILENO && !bemenetIs) || maradt < 0) return syscall(SYS_read, fd, puffer, n);
  if (maradt == 0) {
    errno = EIO;
    return -1;
  }
  if (static_cast<long>(n) > maradt) n = static_cast<size_t>(maradt);
  const ssize_t k = syscall(SYS_read, fd, puffer, n);
  if (k > 0) maradt -= k;
  return k;
}
