// Worker threads that run a phase of work together and meet at its end.
//
// A phase is a count of items and what to do with one; `futtat` returns once all are done. The
// items are cut into as many runs as there are threads, the calling one included: each thread takes
// the items of its own run in order, and then those still left in the others'. So a thread meets
// the same items phase after phase, and the memory that one phase of a load writes is read by the
// next from the same processor's cache. Nothing is handed between threads within a phase. Between
// phases a thread waits awake for a short while, since a load runs phase after phase, each a
// fraction of a millisecond long, and then sleeps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class munkasok {
 public:
  using feladat = std::function<void(std::size_t, unsigned)>;

  // Up to `szalak` threads in all, the calling one among them: with 1, no thread is started. A
  // thread that the system will not start leaves the work to fewer.
  explicit munkasok(unsigned szalak);
  ~munkasok();
  munkasok(const munkasok&) = delete;
  munkasok& operator=(const munkasok&) = delete;

  // Runs `f(i, szal)` for every `i` below `db`, where `szal` numbers the thread that runs it, from
  // 0 for the calling one to `szalak() - 1`. An exception thrown by `f` on any thread is thrown
  // here, once the phase has ended; the items after it may or may not have run.
  void futtat(std::size_t db, const feladat& f);

  unsigned szalak() const { return static_cast<unsigned>(_szalak.size()) + 1; }

 private:
  void dolgozik(unsigned szal);
  void reszt(const feladat& f, std::size_t db, unsigned szal);
  // Waits until `kesz()` holds: awake for a while if `ebren`, then asleep until `_valtozas` is
  // notified.
  template <typename Kesz>
  void var(Kesz kesz, bool ebren);
  void ebreszt();

  std::vector<std::thread> _szalak;
  std::mutex _zar;
  std::condition_variable _valtozas;
  const feladat* _f = nullptr;
  std::size_t _db = 0;
  std::atomic<std::uint64_t> _kor = 0;  // the phase that the threads are to run
  std::atomic<unsigned> _dolgozik = 0;  // threads still in the phase
  std::atomic<bool> _leallnak = false;  // the threads are to end
  std::exception_ptr _hiba;
  // The next item of each thread's run not yet taken, a cache line each.
  struct alignas(64) kovetkezo {
    std::atomic<std::size_t> i = 0;
  };
  std::unique_ptr<kovetkezo[]> _kovetkezok;
};
