// Worker threads in phases; see munkasok.h.
#include "munkasok.h"

#include <new>
#include <system_error>
#include <utility>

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
  {
    const std::lock_guard zar(_zar);
    _vege = true;
  }
  _indul.notify_all();
  for (std::thread& t : _szalak) t.join();
}

void munkasok::futtat(std::size_t db, const feladat& f) {
  // One item, or no thread to share it with: nobody is woken.
  if (db <= 1 || _szalak.empty()) {
    for (std::size_t i = 0; i < db; ++i) f(i, 0);
    return;
  }
  {
    const std::lock_guard zar(_zar);
    _f = &f;
    _db = db;
    _kovetkezo.store(0, std::memory_order_relaxed);
    _dolgozik = static_cast<unsigned>(_szalak.size());
    ++_kor;
  }
  _indul.notify_all();
  reszt(f, db, 0);
  std::unique_lock zar(_zar);
  _kesz.wait(zar, [this] { return _dolgozik == 0; });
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
  std::uint64_t kor = 0;
  for (;;) {
    const feladat* f;
    std::size_t db;
    {
      std::unique_lock zar(_zar);
      _indul.wait(zar, [&] { return _vege || _kor != kor; });
      if (_vege) return;
      kor = _kor;
      f = _f;
      db = _db;
    }
    reszt(*f, db, szal);
    bool utolso;
    {
      const std::lock_guard zar(_zar);
      utolso = --_dolgozik == 0;
    }
    if (utolso) _kesz.notify_one();
  }
}
