// Block management of the entry arena; see arena.h.
#include "arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t lap = 4096;
constexpr std::size_t legnagyobbBlokk = 64 * 1024 * 1024;

constexpr std::size_t felfele(std::size_t n, std::size_t lepes) {
  return (n + lepes - 1) / lepes * lepes;
}

// Has the kernel fault in the pages of [tol, ig); returns false when it cannot do that on request,
// which kernels before 5.14 cannot.
bool feltolt(std::uintptr_t tol, std::uintptr_t ig) {
  return madvise(reinterpret_cast<void*>(tol), ig - tol, MADV_POPULATE_WRITE) == 0 ||
         errno != EINVAL;
}

}  // namespace

struct arena::blokk {
  blokk* elozo;
  char* vege;
};

arena::~arena() {
  while (_utolso != nullptr) {
    blokk* b = _utolso;
    _utolso = b->elozo;
    ::operator delete(static_cast<void*>(b));
  }
}

// Entries are placed on memory faulted in a stretch at a time, in one call, rather than by a trap
// on the first touch of every page, which costs the kernel about a third more. Where `elotolt` has
// faulted the stretch in already, the call only checks it.
void arena::helyetKeszit(std::size_t nevHossz, std::size_t legalabb) {
  constexpr std::size_t szakasz = 256 * 1024;
  if (_utolso == nullptr || static_cast<std::size_t>(_utolso->vege - _teteje) < legalabb) {
    ujBlokk(nevHossz, legalabb);
  }
  // The page that the stretch starts in belongs to the block's mapping, also where it begins
  // before the block.
  const auto tol = reinterpret_cast<std::uintptr_t>(_vege) / lap * lap;
  _vege = std::min(_utolso->vege, _teteje + std::max(legalabb, szakasz));
  if (_feltoltheto) _feltoltheto = feltolt(tol, reinterpret_cast<std::uintptr_t>(_vege));
}

void arena::ujBlokk(std::size_t nevHossz, std::size_t legalabb) {
  // Checked here, off the path of every entry: a name this long never fits the current block.
  if (nevHossz > leghosszabbNev) throw std::bad_alloc();
  const std::size_t fej = felfele(sizeof(blokk), igazitas);
  std::size_t meret = _kovetkezo;
  if (meret < fej + legalabb) meret = felfele(fej + legalabb, lap);
  void* p = ::operator new(meret);
  _utolso = new (p) blokk{_utolso, static_cast<char*>(p) + meret};
  _teteje = static_cast<char*>(p) + fej;
  _vege = _teteje;
  _kozzetettTeteje.store(_teteje, std::memory_order_relaxed);
  _kozzetettBlokk.store(_utolso, std::memory_order_release);
  if (_kovetkezo < legnagyobbBlokk) _kovetkezo *= 2;
}

bool arena::elotolt(std::size_t elore) {
  blokk* b = _kozzetettBlokk.load(std::memory_order_acquire);
  if (b == nullptr || !_elotoltheto) return false;
  const auto eleje = reinterpret_cast<std::uintptr_t>(b);
  const auto vege = reinterpret_cast<std::uintptr_t>(b->vege);
  const auto teteje =
      reinterpret_cast<std::uintptr_t>(_kozzetettTeteje.load(std::memory_order_relaxed));
  // The first free byte may already be that of a newer block, which is left for the next call.
  if (teteje < eleje || teteje > vege) return false;
  if (b != _elotoltottBlokk) {
    _elotoltottBlokk = b;
    _elotoltveEddig = reinterpret_cast<char*>(b);
  }
  const std::uintptr_t tol =
      std::max(reinterpret_cast<std::uintptr_t>(_elotoltveEddig), teteje) / lap * lap;
  const std::uintptr_t ig = std::min(teteje + elore, vege);
  if (ig <= tol) return false;
  _elotoltheto = feltolt(tol, ig);
  _elotoltveEddig = reinterpret_cast<char*>(ig);
  return true;
}
