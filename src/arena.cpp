// Block management of the entry arena; see arena.h.
#include "arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t nagyLap = 2 * 1024 * 1024;
constexpr std::size_t legnagyobbBlokk = 64 * 1024 * 1024;

constexpr std::size_t felfele(std::size_t n, std::size_t lepes) {
  return (n + lepes - 1) / lepes * lepes;
}

}  // namespace

struct arena::blokk {
  blokk* elozo;
  std::align_val_t igazitva;
};

arena::~arena() {
  while (_utolso != nullptr) {
    blokk* b = _utolso;
    _utolso = b->elozo;
    ::operator delete(static_cast<void*>(b), b->igazitva);
  }
}

void arena::ujBlokk(std::size_t nevHossz, std::size_t legalabb) {
  // Checked here, off the path of every entry: a name this long never fits the current block.
  if (nevHossz > leghosszabbNev) throw std::bad_alloc();
  const std::size_t fej = felfele(sizeof(blokk), igazitas);
  std::size_t meret = _kovetkezo;
  if (meret < fej + legalabb) meret = felfele(fej + legalabb, nagyLap);
  // Huge pages only pay off for blocks that span several of them; the kernel wants them aligned.
  const bool nagy = meret >= nagyLap;
  const std::align_val_t igazitva{nagy ? nagyLap : igazitas};
  void* p = ::operator new(meret, igazitva);
  if (nagy) madvise(p, meret, MADV_HUGEPAGE);
  _utolso = new (p) blokk{_utolso, igazitva};
  _teteje = static_cast<char*>(p) + fej;
  _vege = static_cast<char*>(p) + meret;
  if (_kovetkezo < legnagyobbBlokk) _kovetkezo *= 2;
}
