// The system interface on Windows, through the C runtime's descriptors; see rendszer.h.
//
// A file is opened in binary mode, so that its bytes arrive as stored: no CR LF is folded and a
// 0x1A byte does not end it. The standard streams keep the runtime's text mode, which writes every
// newline as CR LF, as the system's console programs end their lines.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "rendszer.h"

namespace rendszer {

int megnyit(const char* nev) { return ::_open(nev, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

void bezar(int fd) { ::_close(fd); }

std::ptrdiff_t olvas(int fd, char* hova, std::size_t legfeljebb) {
  const auto n = static_cast<unsigned>(std::min<std::size_t>(legfeljebb, INT_MAX));
  int olvasott;
  do {
    olvasott = ::_read(fd, hova, n);
  } while (olvasott < 0 && errno == EINTR);
  return olvasott;
}

std::int64_t olvasasiHely(int fd) {
  struct _stat64 st;
  if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return -1;
  return ::_telli64(fd);
}

std::ptrdiff_t olvasInnen(int fd, char* hova, std::size_t legfeljebb, std::int64_t hol) {
  // The C runtime has no positioned read: a seek and a read, one thread at a time.
  static std::mutex zar;
  const std::lock_guard z(zar);
  if (::_lseeki64(fd, hol, SEEK_SET) < 0) return -1;
  return olvas(fd, hova, legfeljebb);
}

bool ir(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const int irt = ::_write(fd, p, static_cast<unsigned>(std::min<std::size_t>(n, INT_MAX)));
    if (irt <= 0) return false;
    p += irt;
    n -= static_cast<std::size_t>(irt);
  }
  return true;
}

bool terminal(int fd) { return ::_isatty(fd) != 0; }

int bemenetBajtonkent() {
  ::_setmode(szabvanyosBemenet, _O_BINARY);
  return szabvanyosBemenet;
}

std::uint64_t fajlMerete(int fd) {
  struct _stat64 st;
  if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

// The console's own line editing serves the answer.
bool szerkesztveKerdez(const char*, std::string&) { return false; }

// A pipe's size is fixed when it is made.
void csovetBovit(int, std::size_t) {}

// Fresh memory is faulted in on its first touch; there is no request for it ahead.
bool lapokatBehoz(void*, std::size_t) { return false; }

// Huge pages need a privilege that programs are not given; ordinary ones serve.
void nagyLapokon(void*, std::size_t) {}

namespace {

namespace fs = std::filesystem;

// The directories open for describing, by descriptor; an empty path is a free descriptor. The
// describer's threads share it.
std::vector<fs::path> konyvtarak;
std::mutex konyvtarakZar;

fs::path konyvtar(int fd) {
  const std::lock_guard zar(konyvtarakZar);
  return konyvtarak[static_cast<std::size_t>(fd)];
}

int hibaszam(const std::error_code& h) {
  const int e = h.default_error_condition().value();
  return h.default_error_condition().category() == std::generic_category() ? e : EIO;
}

}  // namespace

// The system's own file interface serves where a C runtime descriptor cannot stand for a
// directory: a directory is named by its path, kept under a small number.
int konyvtaratNyit(int szulo, const char* nev) {
  fs::path p = szulo == nincsSzulo ? fs::path(nev) : konyvtar(szulo) / nev;
  std::error_code h;
  const fs::file_status st = szulo == nincsSzulo ? fs::status(p, h) : fs::symlink_status(p, h);
  if (h) {
    errno = hibaszam(h);
    return -1;
  }
  if (!fs::is_directory(st)) {
    errno = fs::exists(st) ? ENOTDIR : ENOENT;
    return -1;
  }
  const std::lock_guard zar(konyvtarakZar);
  auto szabad = std::find(konyvtarak.begin(), konyvtarak.end(), fs::path());
  if (szabad == konyvtarak.end()) szabad = konyvtarak.insert(szabad, fs::path());
  *szabad = std::move(p);
  return static_cast<int>(szabad - konyvtarak.begin());
}

void konyvtaratBezar(int fd) {
  const std::lock_guard zar(konyvtarakZar);
  konyvtarak[static_cast<std::size_t>(fd)].clear();
}

unsigned processzorok() { return std::max(1u, std::thread::hardware_concurrency()); }

// Directories are named by their paths here, and hold no descriptor of the C runtime.
std::size_t nyithatoLeirok() { return 65536; }

void leirokatElore(int, std::size_t) {}

bool elfogytakALeirok(int hiba) { return hiba == EMFILE || hiba == ENFILE; }

// Windows has one volume a drive; mount points within it are not told apart here.
std::uint64_t konyvtarEszkoze(int) { return 0; }

// Each entry is looked at as it is read; one still to be looked at was gone by then.
int elemetNez(int, konyvtarElem&) { return ENOENT; }

int konyvtaratOlvas(int fd, bool, std::vector<konyvtarElem>& elemek) {
  std::error_code h;
  fs::directory_iterator it(konyvtar(fd), h);
  for (; !h && it != fs::directory_iterator(); it.increment(h)) {
    konyvtarElem elem{it->path().filename().string()};
    const fs::file_status st = it->symlink_status(h);
    if (!h && fs::is_regular_file(st)) {
      elem.meret = it->file_size(h);
    }
    if (h) {
      // Gone by the time it is looked at: `elemetNez` says so.
      if (h == std::errc::no_such_file_or_directory) {
        elem.nezendo = true;
        elemek.push_back(std::move(elem));
        h.clear();
        continue;
      }
      break;
    }
    elem.konyvtar = fs::is_directory(st);
    elemek.push_back(std::move(elem));
  }
  return h ? hibaszam(h) : 0;
}

}  // namespace rendszer
