// Block management of the entry arena; see arena.h.
#include "arena.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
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

bool behoz(std::uintptr_t tol, std::uintptr_t ig) {
  return rendszer::lapokatBehoz(reinterpret_cast<void*>(tol), ig - tol);
}

// On some hypervisors a program's first touch of a page costs microseconds even after the kernel
// has faulted the page in, and the thread that touches it pays. There the thread that faults memory
// in ahead, in its spare time, touches one page in this many as well.
constexpr std::size_t erintettLapok = 3;

void erint(std::uintptr_t tol, std::uintptr_t ig) {
  for (std::uintptr_t lap0 = felfele(tol, lap * erintettLapok); lap0 < ig;
       lap0 += lap * erintettLapok) {
    (void)*reinterpret_cast<const volatile char*>(lap0);
  }
}

}  // namespace

struct arena::blokk {
  blokk* elozo;
  char* vege;
};

struct arena::elokeszites {
  std::mutex zar;
  std::condition_variable kesz;
  // Allocations go up to `vege` in `legujabb`, the newest block; `behozElore` works past that.
  arena::blokk* legujabb = nullptr;
  char* vege = nullptr;
  // Where the stretch that `behozElore` is faulting in begins, in `legujabb`, while it does.
  char* keszul = nullptr;

  // How far into `legujabb` the page size is decided: `behozElore` stops there.
  char* eldontve = nullptr;

  // How far `behozElore` got, in which block, and whether the kernel takes the request.
  arena::blokk* behozottBlokk = nullptr;
  char* eddig = nullptr;
  bool behozhato = true;
};

arena::arena(elore mikor) : _mikor(mikor), _elo(std::make_unique<elokeszites>()) {}

arena::~arena() {
  while (_legujabb != nullptr) {
    blokk* b = _legujabb;
    _legujabb = b->elozo;
    ::operator delete(static_cast<void*>(b));
  }
}

void arena::ujSzakasz(std::size_t meret) {
  const std::size_t kell = meret + tartalek;
  if (_legujabb == nullptr || static_cast<std::size_t>(_legujabb->vege - _teteje) < kell) {
    const std::size_t fej = felfele(sizeof(blokk), igazitas);
    const std::size_t blokkMeret = std::max(_kovetkezo, felfele(fej + kell, lap));
    void* p = ::operator new(blokkMeret);
    char* const regiTeteje = _teteje;
    if (regiTeteje != nullptr) _elotte = foglalt(reinterpret_cast<std::uintptr_t>(regiTeteje));
    _legujabb = new (p) blokk{_legujabb, static_cast<char*>(p) + blokkMeret};
    _teteje = static_cast<char*>(p) + fej;
    _vege = _teteje;
    if (regiTeteje != nullptr) {
      std::memset(regiTeteje, 0, sizeof(std::uint64_t));
      std::memcpy(regiTeteje + sizeof(std::uint64_t), &_teteje, sizeof _teteje);
    }
    if (_kovetkezo < legnagyobbBlokk) _kovetkezo *= 2;
    // Before the first huge page's boundary in the block, pages are ordinary ones.
    _eldontve = std::min(felfele(reinterpret_cast<std::uintptr_t>(_teteje), rendszer::nagyLap),
                         reinterpret_cast<std::uintptr_t>(_legujabb->vege));
  }
  // The page that the stretch starts in belongs to the block, also where the block begins in it.
  const auto tol = reinterpret_cast<std::uintptr_t>(_vege) / lap * lap;
  char* const vege = std::min(_legujabb->vege, _teteje + std::max(kell, szakasz));
  {
    std::unique_lock zar(_elo->zar);
    _elo->kesz.wait(zar, [&] {
      return _elo->keszul == nullptr || _elo->legujabb != _legujabb || vege <= _elo->keszul;
    });
    lapmeretetValaszt(reinterpret_cast<std::uintptr_t>(vege));
    _vege = vege;
    _elo->legujabb = _legujabb;
    _elo->vege = vege;
    _elo->eldontve = reinterpret_cast<char*>(_eldontve);
  }
  if (_behozhato) _behozhato = behoz(tol, reinterpret_cast<std::uintptr_t>(_vege));
}

rendszer::lapKoltseg arena::koltseg() const {
  switch (_mikor) {
    case elore::mindig:
      return {true, true};
    case elore::soha:
      return {};
    case elore::haDraga:
      break;
  }
  return rendszer::lapokKoltsege();
}

// Decides the page size of the newest block's 2 MiB stretches up to one past the one that `ig`
// is in, under the lock and before any thread touches them: the page size is fixed by the first
// touch.
void arena::lapmeretetValaszt(std::uintptr_t ig) {
  const auto blokkVege = reinterpret_cast<std::uintptr_t>(_legujabb->vege);
  const std::uintptr_t cel = std::min(ig + rendszer::nagyLap, blokkVege);
  while (_eldontve < cel) {
    const std::uintptr_t tol = _eldontve;
    if (blokkVege - tol < rendszer::nagyLap) {
      _eldontve = blokkVege;
      break;
    }
    _eldontve = tol + rendszer::nagyLap;
    if (nagyLapraErdemes(_eldontve)) {
      rendszer::nagyLapokon(reinterpret_cast<void*>(tol), rendszer::nagyLap);
      _nagyLapon += rendszer::nagyLap;
      _nagyLapokVege = foglalt(_eldontve);
    }
  }
}

// A huge page ending at `vege` is all taken at its first touch: it is worth that where the
// allocations will surely fill it, and where a first touch costs about as much for a huge page as
// for an ordinary one. The measure of pages is asked last, so that a load too small to fill a huge
// page is not measured for it.
bool arena::nagyLapraErdemes(std::uintptr_t vege) const {
  if (!_biztosan || _biztosan(foglalt(reinterpret_cast<std::uintptr_t>(_teteje))) < foglalt(vege)) {
    return false;
  }
  return koltseg().erintesDraga;
}

bool arena::behozElore(std::size_t tavolsag) {
  // Measured the first time a thread would wait rather than at the first allocation: a load small
  // enough that no thread ever waits does not have the machine measured.
  const rendszer::lapKoltseg k = koltseg();
  if (!k.behozasDraga) return false;
  std::uintptr_t tol, ig;
  {
    std::lock_guard zar(_elo->zar);
    blokk* const b = _elo->legujabb;
    // Either thread may come here while it has nothing else to do; one at a time makes memory
    // ready.
    if (b == nullptr || _elo->keszul != nullptr || !_elo->behozhato) return false;
    if (b != _elo->behozottBlokk) {
      _elo->behozottBlokk = b;
      _elo->eddig = reinterpret_cast<char*>(b);
    }
    const auto adott = reinterpret_cast<std::uintptr_t>(_elo->vege);
    tol = std::max(reinterpret_cast<std::uintptr_t>(_elo->eddig), adott);
    ig = std::min(
        {adott + tavolsag, tol + szakasz, reinterpret_cast<std::uintptr_t>(_elo->eldontve)});
    if (ig <= tol) return false;
    _elo->keszul = reinterpret_cast<char*>(tol);
  }
  // Faulting in may start in the page where allocations are being made, which changes nothing in
  // it; touching keeps to the stretch where none are.
  const bool behozhato = behoz(tol / lap * lap, ig);
  if (behozhato && k.erintesDraga) erint(tol, ig);
  {
    std::lock_guard zar(_elo->zar);
    _elo->behozhato = behozhato;
    _elo->keszul = nullptr;
    _elo->eddig = reinterpret_cast<char*>(ig);
  }
  _elo->kesz.notify_one();
  return behozhato;
}
