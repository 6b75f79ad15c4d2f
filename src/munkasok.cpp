// Worker threads in phases; see munkasok.h.
#include "munkasok.h"

#include <new>
#include <system_error>
#include <utility>

namespace {

// How many times a waiting thread gives up its processor before it sleeps: about as long as a
// short phase takes.
constexpr int ebrenVar = 200;

}  // namespace

munkasok::munkasok(unsigned szalak) {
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
  _vege.store(true);
  ebreszt();
  for (std::thread& t : _szalak) t.join();
}

template <typename Kesz>
void munkasok::var(Kesz kesz) {
  for (int i = 0; i < ebrenVar; ++i) {
    if (kesz()) return;
    std::this_thread::yield();
  }
  std::unique_lock zar(_zar);
  _alszanak.fetch_add(1);
  _valtozas.wait(zar, kesz);
  _alszanak.fetch_sub(1);
}

void munkasok::ebreszt() {
  if (_alszanak.load() == 0) return;
  // Taking the lock orders the change before a sleeper's check of it.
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
  _kovetkezo.store(0, std::memory_order_relaxed);
  _dolgozik.store(static_cast<unsigned>(_szalak.size()), std::memory_order_relaxed);
  _kor.fetch_add(1);
  ebreszt();
  reszt(f, db, 0);
  var([this] { return _dolgozik.load() == 0; });
  _f = nullptr;
  if (_hiba != nullptr) std::rethrow_exception(std::exchange(_hiba, nullptr));
}

void munkasok::reszt(const feladat& f, std::size_t db, unsigned szal) {
  try {
    for (std::size_t i; (i = _kovetkezo.fetch_add(1, std::memory_order_relaxed)) < db;) f(i, szal);
  } catch (...) {
    const std::lock_guard zar(_zar);
    if (_hiba == nullptr) _hiba = std::current_exception();
    // The rest of the phase is not taken.
    _kovetkezo.store(db, std::memory_order_relaxed);
  }
}

void munkasok::dolgozik(unsigned szal) {
  for (std::uint64_t kor = 0;;) {
    var([&] { return _vege.load() || _kor.load() != kor; });
    if (_vege.load()) return;
    kor = _kor.load();
    reszt(*_f, _db, szal);
    if (_dolgozik.fetch_sub(1) == 1) ebreszt();
  }
}
