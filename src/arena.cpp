// Block management of the entry arena; see arena.h.
#include "arena.h"

#include <algorithm>
#include <new>

#include "rendszer.h"

namespace {

constexpr std::size_t lap = 4096;
constexpr std::size_t legnagyobbBlokk = 64 * 1024 * 1024;
// The least block whose inside is put on huge pages. A huge page is taken whole at its first touch,
// so the last block of a load leaves at most one partly unused.
constexpr std::size_t nagyLapos = 2 * rendszer::nagyLap;
// How much memory is faulted in at a time: one call rather than a trap on the first touch of every
// page, which costs the kernel more.
constexpr std::size_t behozando = 256 * 1024;

constexpr std::uintptr_t felfele(std::uintptr_t n, std::uintptr_t lepes) {
  return (n + lepes - 1) / lepes * lepes;
}

}  // namespace

struct arena::blokk {
  blokk* elozo;
  char* vege;
};

void arena::felszabadit(blokk* b) {
  while (b != nullptr) {
    blokk* elozo = b->elozo;
    ::operator delete(static_cast<void*>(b));
    b = elozo;
  }
}

arena::~arena() {
  // Blocks from a source go with the source.
  if (_forras == nullptr) felszabadit(_legujabb);
}

void arena::helyetCsinal(std::size_t meret) {
  const std::size_t kell = meret + tartalek;
  if (_legujabb == nullptr || static_cast<std::size_t>(_legujabb->vege - _teteje) < kell) {
    ujBlokk(kell);
  }
  // The page that the stretch starts in belongs to the block, also where the block begins in it.
  const std::uintptr_t tol = reinterpret_cast<std::uintptr_t>(_vege) / lap * lap;
  _vege = std::min(_legujabb->vege, _teteje + std::max(kell, behozando));
  if (_behozhato) {
    _behozhato = rendszer::lapokatBehoz(reinterpret_cast<void*>(tol),
                                        reinterpret_cast<std::uintptr_t>(_vege) - tol);
  }
}

// Nothing in a new block has been touched yet, which is when the page size can still be chosen.
static void nagyLapokra(void* p, std::size_t meret) {
  if (meret < nagyLapos) return;
  const auto b = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t tol = felfele(b, rendszer::nagyLap);
  const std::uintptr_t ig = (b + meret) / rendszer::nagyLap * rendszer::nagyLap;
  rendszer::nagyLapokon(reinterpret_cast<void*>(tol), ig - tol);
}

void arena::ujBlokk(std::size_t kell) {
  const std::size_t kezdet = felfele(sizeof(blokk), igazitas);
  std::size_t meret = felfele(kezdet + kell, lap);
  void* p;
  if (_forras != nullptr) {
    meret = std::max(forras::blokkMeret, meret);
    p = _forras->ad(meret);
  } else {
    meret = std::max(_kovetkezo, meret);
    p = ::operator new(meret);
    nagyLapokra(p, meret);
  }
  char* const regiTeteje = _teteje;
  _legujabb = new (p) blokk{_legujabb, static_cast<char*>(p) + meret};
  _teteje = static_cast<char*>(p) + kezdet;
  _vege = _teteje;
  if (regiTeteje != nullptr) {
    std::memset(regiTeteje, 0, sizeof(std::uint64_t));
    std::memcpy(regiTeteje + sizeof(std::uint64_t), &_teteje, sizeof _teteje);
  }
  if (_kovetkezo < legnagyobbBlokk) _kovetkezo *= 2;
}

arena::forras::~forras() { felszabadit(_legujabb); }

void* arena::forras::ad(std::size_t meret) {
  const std::lock_guard zar(_zar);
  if (_legujabb == nullptr || static_cast<std::size_t>(_legujabb->vege - _teteje) < meret) {
    const std::size_t kezdet = felfele(sizeof(blokk), lap);
    // Its blocks double too, so that a small load's arenas take no huge page.
    const std::size_t uj = std::max(_kovetkezo, kezdet + meret);
    if (_kovetkezo < legnagyobbBlokk) _kovetkezo *= 2;
    void* p = ::operator new(uj);
    nagyLapokra(p, uj);
    _legujabb = new (p) blokk{_legujabb, static_cast<char*>(p) + uj};
    _teteje = static_cast<char*>(p) + kezdet;
  }
  void* p = _teteje;
  _teteje += meret;
  return p;
}
