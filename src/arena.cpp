// Block management of the entry arena; see arena.h.
#include "arena.h"

#include <algorithm>
#include <new>

#include "rendszer.h"

namespace {

constexpr std::size_t lap = 4096;
constexpr std::size_t legnagyobbBlokk = 64 * 1024 * 1024;
// How much memory is faulted in at a time, in one call rather than a trap on the first touch of
// every page, which costs the kernel more.
constexpr std::size_t szakasz = 256 * 1024;

constexpr std::size_t felfele(std::size_t n, std::size_t lepes) {
  return (n + lepes - 1) / lepes * lepes;
}

bool feltolt(std::uintptr_t tol, std::uintptr_t ig) {
  return rendszer::lapokatBehoz(reinterpret_cast<void*>(tol), ig - tol);
}

}  // namespace

struct arena::blokk {
  blokk* elozo;
  char* vege;
};

arena::~arena() {
  while (_legujabb != nullptr) {
    blokk* b = _legujabb;
    _legujabb = b->elozo;
    ::operator delete(static_cast<void*>(b));
  }
}

void arena::helyetKeszit(std::size_t meret) {
  const std::size_t kell = meret + tartalek;
  if (_legujabb == nullptr || static_cast<std::size_t>(_legujabb->vege - _teteje) < kell) {
    const std::size_t fej = felfele(sizeof(blokk), igazitas);
    const std::size_t blokkMeret = std::max(_kovetkezo, felfele(fej + kell, lap));
    void* p = ::operator new(blokkMeret);
    char* const regiTeteje = _teteje;
    _legujabb = new (p) blokk{_legujabb, static_cast<char*>(p) + blokkMeret};
    _teteje = static_cast<char*>(p) + fej;
    _vege = _teteje;
    if (regiTeteje != nullptr) {
      std::memset(regiTeteje, 0, sizeof(std::uint64_t));
      std::memcpy(regiTeteje + sizeof(std::uint64_t), &_teteje, sizeof _teteje);
    }
    _kozzetettTeteje.store(_teteje, std::memory_order_relaxed);
    _kozzetettBlokk.store(_legujabb, std::memory_order_release);
    if (_kovetkezo < legnagyobbBlokk) _kovetkezo *= 2;
  }
  // The page that the stretch starts in belongs to the block, also where the block begins in it.
  const auto tol = reinterpret_cast<std::uintptr_t>(_vege) / lap * lap;
  _vege = std::min(_legujabb->vege, _teteje + std::max(kell, szakasz));
  if (_feltoltheto) _feltoltheto = feltolt(tol, reinterpret_cast<std::uintptr_t>(_vege));
}

void arena::elotolt(std::size_t elore) {
  blokk* b = _kozzetettBlokk.load(std::memory_order_acquire);
  if (b == nullptr || !_elotoltheto) return;
  const auto eleje = reinterpret_cast<std::uintptr_t>(b);
  const auto vege = reinterpret_cast<std::uintptr_t>(b->vege);
  const auto teteje =
      reinterpret_cast<std::uintptr_t>(_kozzetettTeteje.load(std::memory_order_relaxed));
  // The first free byte may already be that of a newer block, which is left for the next call.
  if (teteje < eleje || teteje > vege) return;
  if (b != _elotoltottBlokk) {
    _elotoltottBlokk = b;
    _elotoltveEddig = reinterpret_cast<char*>(b);
  }
  const std::uintptr_t tol =
      std::max(reinterpret_cast<std::uintptr_t>(_elotoltveEddig), teteje) / lap * lap;
  const std::uintptr_t ig = std::min(teteje + elore, vege);
  if (ig <= tol) return;
  _elotoltheto = feltolt(tol, ig);
  _elotoltveEddig = reinterpret_cast<char*>(ig);
}
