// The system interface on Linux and other POSIX systems; see rendszer.h.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(FAJLRENDSZER_LIBEDIT)
#include <dlfcn.h>
#include <editline/readline.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "rendszer.h"

namespace rendszer {

int megnyit(const char* nev) { return ::open(nev, O_RDONLY | O_CLOEXEC); }

void bezar(int fd) { ::close(fd); }

std::ptrdiff_t olvas(int fd, char* hova, std::size_t legfeljebb) {
  ssize_t n;
  do {
    n = ::read(fd, hova, legfeljebb);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool ir(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t irt = ::write(fd, p, n);
    if (irt < 0 && errno == EINTR) continue;
    if (irt <= 0) return false;
    p += irt;
    n -= static_cast<std::size_t>(irt);
  }
  return true;
}

bool terminal(int fd) { return ::isatty(fd) == 1; }

int bemenetBajtonkent() { return szabvanyosBemenet; }

std::uint64_t fajlMerete(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool szerkesztveKerdez(const char* kerdes, std::string& valasz) {
#if defined(FAJLRENDSZER_LIBEDIT)
  // Loaded here rather than linked, so that a run that asks nothing at a terminal does not load the
  // line editor and the libraries it needs. Without it the question is read as from a file.
  static const auto olvas = [] {
    void* konyvtar = ::dlopen(FAJLRENDSZER_LIBEDIT, RTLD_NOW | RTLD_LOCAL);
    return konyvtar == nullptr
               ? nullptr
               : reinterpret_cast<decltype(&::readline)>(::dlsym(konyvtar, "readline"));
  }();
  if (olvas == nullptr) return false;
  // Tab completes file names, which is the line editor's default.
  char* sor = olvas(kerdes);
  valasz = sor != nullptr ? sor : "";
  std::free(sor);
  return true;
#else
  (void)kerdes, (void)valasz;
  return false;
#endif
}

void csovetBovit(int fd, std::size_t meret) {
#if defined(F_SETPIPE_SZ)
  struct stat st;
  const int m = static_cast<int>(meret);
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && ::fcntl(fd, F_GETPIPE_SZ) < m) {
    ::fcntl(fd, F_SETPIPE_SZ, m);
  }
#else
  (void)fd, (void)meret;
#endif
}

bool lapokatBehoz(void* eleje, std::size_t meret) {
#if defined(MADV_POPULATE_WRITE)
  // Kernels before 5.14 do not know the request.
  return ::madvise(eleje, meret, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
#else
  (void)eleje, (void)meret;
  return false;
#endif
}

void nagyLapokon(void* eleje, std::size_t meret) {
#if defined(MADV_HUGEPAGE)
  // Where the kernel has no huge pages, or they are switched off, this changes nothing.
  ::madvise(eleje, meret, MADV_HUGEPAGE);
#else
  (void)eleje, (void)meret;
#endif
}

}  // namespace rendszer
