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

}  // namespace rendszer
