// Worker threads in phases; see munkasok.h.
#include "munkasok.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

namespace {

// How long a waiting thread stays awake before it sleeps: longer than the calling thread takes
// between two phases of a load, so that the threads are not woken from sleep for every phase. Not
// much longer: where the threads outnumber the processors free to run them, a thread that waits
// awake keeps one that has work off its processor.
constexpr std::chrono::microseconds ebrenVar{100};

// Tells the processor that this is a wait loop. Not the system's yield: under a hypervisor that
// takes a thread off its processor for milliseconds.
inline void pihen() {
#if defined(__x86_64__) || defined(__i386__)
  for (int i = 0; i < 32; ++i) __builtin_ia32_pause();
#elif defined(__aarch64__)
  for (int i = 0; i < 32; ++i) asm volatile("yield");
#endif
}

}  // namespace

munkasok::munkasok(unsigned szalak)
    : _kovetkezok(std::make_unique<kovetkezo[]>(std::max(szalak, 1u))) {
  for (unsigned i = 1; i < szalak; ++i) {
    try {
      _szalak.emplace_back([this, i] { dolgozik(i); });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
}

munkasok::~munkasok() {
  _leallnak.store(true);
  ebreszt();
  for (std::thread& t : _szalak) t.join();
}

template <typename Kesz>
void munkasok::var(Kesz kesz, bool ebren) {
  const auto meddig = std::chrono::steady_clock::now() + ebrenVar;
  while (ebren && std::chrono::steady_clock::now() < meddig) {
    if (kesz()) return;
    pihen();
  }
  std::unique_lock zar(_zar);
  _valtozas.wait(zar, kesz);
}

void munkasok::ebreszt() {
  // Taking the lock orders the change before a sleeper's check of it, which it makes under the
  // lock: always, since a count of sleepers read outside the lock may miss one about to sleep.
  { const std::lock_guard zar(_zar); }
  _valtozas.notify_all();
}

void munkasok::futtat(std::size_t db, const feladat& f) {
  // One item, or no thread to share it with: nobody is woken.
  if (db <= 1 || _szalak.empty()) {
    for (std::size_t i = 0; i < db; ++i) f(i, 0);
    return;
  }
  _f = &f;
  _db = db;
  const unsigned n = szalak();
  for (unsigned s = 0; s < n; ++s) _kovetkezok[s].i.store(s * db / n, std::memory_order_relaxed);
  _dolgozik.store(static_cast<unsigned>(_szalak.size()), std::memory_order_relaxed);
  _kor.fetch_add(1);
  ebreszt();
  reszt(f, db, 0);
  var([this] { return _dolgozik.load() == 0; }, true);
  _f = nullptr;
  if (_hiba != nullptr) std::rethrow_exception(std::exchange(_hiba, nullptr));
}

void munkasok::reszt(const feladat& f, std::size_t db, unsigned szal) {
  const unsigned n = szalak();
  try {
    for (unsigned k = 0; k < n; ++k) {
      const unsigned s = (szal + k) % n;
      const std::size_t vege = (s + 1) * db / n;
      std::atomic<std::size_t>& i = _kovetkezok[s].i;
      for (std::size_t j; (j = i.fetch_add(1, std::memory_order_relaxed)) < vege;) f(j, szal);
    }
  } catch (...) {
    const std::lock_guard zar(_zar);
    if (_hiba == nullptr) _hiba = std::current_exception();
    // The rest of the phase is not taken.
    for (unsigned s = 0; s < n; ++s) _kovetkezok[s].i.store(db, std::memory_order_relaxed);
  }
}

void munkasok::dolgozik(unsigned szal) {
  // A new thread starts on its creator's processor; asleep until the first phase, it is woken on
  // one that is idle, where it stays while it waits awake.
  for (std::uint64_t kor = 0;;) {
    var([&] { return _leallnak.load() || _kor.load() != kor; }, kor != 0);
    if (_leallnak.load()) return;
    kor = _kor.load();
    reszt(*_f, _db, szal);
    if (_dolgozik.fetch_sub(1) == 1) ebreszt();
  }
}
