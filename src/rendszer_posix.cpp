// The system interface on Linux and other POSIX systems; see rendszer.h.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(FAJLRENDSZER_LIBEDIT)
#include <dlfcn.h>
#include <editline/readline.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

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

std::int64_t olvasasiHely(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return ::lseek(fd, 0, SEEK_CUR);
}

std::ptrdiff_t olvasInnen(int fd, char* hova, std::size_t legfeljebb, std::int64_t hol) {
  ssize_t n;
  do {
    n = ::pread(fd, hova, legfeljebb, static_cast<off_t>(hol));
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
  static const auto sorOlvaso = [] {
    void* konyvtar = ::dlopen(FAJLRENDSZER_LIBEDIT, RTLD_NOW | RTLD_LOCAL);
    return konyvtar == nullptr
               ? nullptr
               : reinterpret_cast<decltype(&::readline)>(::dlsym(konyvtar, "readline"));
  }();
  if (sorOlvaso == nullptr) return false;
  // Tab completes file names, which is the line editor's default.
  char* sor = sorOlvaso(kerdes);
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

int konyvtaratNyit(int szulo, const char* nev) {
  if (szulo == nincsSzulo) return ::open(nev, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return ::openat(szulo, nev, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void konyvtaratBezar(int fd) { ::close(fd); }

unsigned processzorok() {
#if defined(__linux__)
  cpu_set_t halmaz;
  if (::sched_getaffinity(0, sizeof halmaz, &halmaz) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&halmaz)));
  }
#endif
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

std::size_t nyithatoLeirok() {
  constexpr rlim_t eleg = 65536;
  struct rlimit k;
  if (::getrlimit(RLIMIT_NOFILE, &k) != 0) return 256;
  if (k.rlim_cur != RLIM_INFINITY && k.rlim_cur < eleg && k.rlim_cur < k.rlim_max) {
    struct rlimit uj = k;
    uj.rlim_cur = k.rlim_max == RLIM_INFINITY ? eleg : std::min(eleg, k.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &uj) == 0) k = uj;
  }
  return static_cast<std::size_t>(k.rlim_cur == RLIM_INFINITY ? eleg : std::min(eleg, k.rlim_cur));
}

void leirokatElore(int fd, std::size_t n) {
  if (n == 0 || n > static_cast<std::size_t>(INT_MAX)) return;
  // A place that is taken, or beyond the limit, leaves the table as it is; that is only slower.
  const int utolso = ::fcntl(fd, F_DUPFD_CLOEXEC, static_cast<int>(n - 1));
  if (utolso >= 0) ::close(utolso);
}

bool elfogytakALeirok(int hiba) { return hiba == EMFILE || hiba == ENFILE; }

std::uint64_t konyvtarEszkoze(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
}

namespace {

bool ponthoz(const char* nev) {
  return nev[0] == '.' && (nev[1] == '\0' || (nev[1] == '.' && nev[2] == '\0'));
}

}  // namespace

int elemetNez(int fd, konyvtarElem& elem) {
  struct stat st;
  if (::fstatat(fd, elem.nev.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  elem.nezendo = false;
  elem.konyvtar = S_ISDIR(st.st_mode);
  elem.meret = elem.konyvtar || st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
  elem.eszkoz = static_cast<std::uint64_t>(st.st_dev);
  elem.inode = static_cast<std::uint64_t>(st.st_ino);
  elem.linkek = static_cast<std::uint64_t>(st.st_nlink);
  return 0;
}

int konyvtaratOlvas(int fd, bool eszkozzel, std::vector<konyvtarElem>& elemek) {
  // A directory needs no look of its own unless its file system is asked for; everything else
  // does, for its size.
  const auto felvesz = [&](const char* nev, unsigned char tipus) {
    if (ponthoz(nev)) return;
    konyvtarElem& elem = elemek.emplace_back();
    elem.nev = nev;
    elem.konyvtar = tipus == DT_DIR;
    elem.nezendo = !elem.konyvtar || eszkozzel;
  };
#if defined(__linux__)
  // Read straight from `fd`, which stays open for opening the directory's entries: a directory
  // stream would need a descriptor of its own. One buffer for each thread, kept: one taken and
  // given back for every directory costs the allocator more than the reading.
  constexpr std::size_t pufferMeret = 64 * 1024;
  static thread_local std::unique_ptr<char[]> puffer;
  if (puffer == nullptr) puffer.reset(new char[pufferMeret]);
  for (;;) {
    const ssize_t n = ::getdents64(fd, puffer.get(), pufferMeret);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : 0;
    for (ssize_t i = 0; i < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(puffer.get() + i);
      i += e->d_reclen;
      felvesz(e->d_name, e->d_type);
    }
  }
#else
  // The directory stream reads through a descriptor of its own and closes it; `fd` stays open
  // for opening the directory's entries.
  const int masolat = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  DIR* const d = masolat < 0 ? nullptr : ::fdopendir(masolat);
  if (d == nullptr) {
    const int hiba = errno;
    if (masolat >= 0) ::close(masolat);
    return hiba;
  }
  int hiba = 0;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) {
      hiba = errno;
      break;
    }
    felvesz(e->d_name, e->d_type);
  }
  ::closedir(d);
  return hiba;
#endif
}

}  // namespace rendszer
