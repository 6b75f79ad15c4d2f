// The read-ahead record stream; see rekordfolyam.h.
#include "rekordfolyam.h"

#include <algorithm>
#include <new>
#include <utility>

rekordfolyam::rekordfolyam(olvaso be, std::size_t kotegMeret,
                           std::function<void(std::uint64_t)> haladas)
    : _be(std::move(be)), _kotegMeret(kotegMeret), _haladas(std::move(haladas)) {
  _be.megorzi(_rekord.nev);
  kotegbeIr(_kotegek[0]);
  _kitoltendo = 1;
  _p = _kotegek[0].adat.get();
  _hatar = _p + _kotegek[0].hossz;
  if (_kotegek[0].utolso) return;
  _szabad.store(kotegSzam - 1, std::memory_order_relaxed);
  try {
    _szal = std::thread([this] { olvasElore(); });
  } catch (const std::exception&) {
    // No thread to be had: the caller reads each batch itself when it needs one.
  }
}

rekordfolyam::~rekordfolyam() {
  if (!_szal.joinable()) return;
  _szabad.fetch_add(lezarva);
  ebreszt();
  _szal.join();
}

int rekordfolyam::var(std::atomic<int>& szamlalo) {
  for (bool aludt = false;;) {
    const int n = szamlalo.load(std::memory_order_acquire);
    const int kesz = n & ~lezarva;
    if (kesz >= ebreszto || (kesz > 0 && !aludt) || (n & lezarva) != 0) return n;
    // The flag is part of the count, so that setting it wakes a thread asleep on the count.
    // A mutex and condition variable rather than the atomic's own wait, which in GCC 12's library
    // can miss a wake-up where the system has no futex (Windows).
    std::unique_lock zar(_alvo);
    _ebredes.wait(zar, [&] { return szamlalo.load(std::memory_order_acquire) != n; });
    aludt = true;
  }
}

void rekordfolyam::ebreszt() {
  // Taking the mutex orders the change of the count before a sleeper's check of it.
  { const std::lock_guard zar(_alvo); }
  _ebredes.notify_all();
}

void rekordfolyam::jelez(std::atomic<int>& szamlalo) {
  if (szamlalo.fetch_add(1, std::memory_order_release) + 1 == ebreszto) ebreszt();
}

void rekordfolyam::olvasElore() {
  for (;;) {
    if ((var(_szabad) & lezarva) != 0) return;
    _szabad.fetch_sub(1, std::memory_order_relaxed);
    koteg& k = _kotegek[_kitoltendo];
    _kitoltendo = (_kitoltendo + 1) % kotegSzam;
    kotegbeIr(k);
    if (!k.utolso) {
      jelez(_teli);
      continue;
    }
    _teli.fetch_add(1 + lezarva, std::memory_order_release);
    ebreszt();
    return;
  }
}

bool rekordfolyam::kovetkezoKoteg() {
  for (;;) {
    if (_kotegek[_kezben].utolso) {
      if (_hiba) std::rethrow_exception(_hiba);
      return false;
    }
    _kezben = (_kezben + 1) % kotegSzam;
    if (_szal.joinable()) {
      jelez(_szabad);
      // The batch after one that is not the last is always filled, and the count then holds it.
      var(_teli);
      _teli.fetch_sub(1, std::memory_order_relaxed);
    } else {
      kotegbeIr(_kotegek[_kezben]);
    }
    const koteg& k = _kotegek[_kezben];
    _p = k.adat.get();
    _hatar = _p + k.hossz;
    if (_p != _hatar) return true;
  }
}

char* rekordfolyam::kodolt::ir(char* hova, const rekord& r) {
  elotagotIr(hova, r);
  bitek::rovidMasol(hova + elotag, r.nev.data(), r.nev.size());
  return hova + elotag + r.nev.size();
}

// Nearly every record of a description passes here; the cursor, the record and the batch's end are
// copied in so that they stay in registers, which the bytes written through `ki` would not allow.
char* rekordfolyam::szokasosak(kurzor& itt, rekord& r, char* ki, const char* hatar) {
  kurzor be = itt;
  rekord utolso = r;
  // The room reserved for a batch holds a record of the usual shape after its end, and the move of
  // its name.
  while (ki < hatar && be.szokasos(utolso)) ki = kodolt::irSzokasos(ki, utolso);
  itt = be;
  r = utolso;
  return ki;
}

// Puts the record that reading ended with into `k`, and says whether reading goes on.
bool rekordfolyam::rekordotIr(koteg& k, lepes l) {
  switch (l) {
    case lepes::kihagyva:
      return true;
    case lepes::elfogyott:
    case lepes::kesobb:
      return false;
    case lepes::rekord:
    case lepes::csonka:
    case lepes::hibasMeret:
      break;
  }
  // A record says how long its name is in 32 bits; no entry could hold a longer one anyway.
  if (_rekord.nev.size() > UINT32_MAX) throw std::bad_alloc();
  char* vege = kodolt::ir(k.vegere(kodolt::elotag + _rekord.nev.size()), _rekord);
  k.hossz = static_cast<std::size_t>(vege - k.adat.get());
  if (l == lepes::rekord) return true;
  _vege = l;
  return false;
}

void rekordfolyam::kotegbeIr(koteg& k) {
  k.hossz = 0;
  k.utolso = true;
  try {
    // Room for the records that fill the batch, unless one has a name longer than a line.
    constexpr std::size_t sorHossz = 4096;
    static_assert(bitek::rovidNev <= sorHossz);
    k.vegere(_kotegMeret + kodolt::elotag + sorHossz);
    for (;;) {
      // Whole records in the bytes at hand, which are nearly all of them, are read with the
      // cursor in registers.
      kurzor itt = _be.kez();
      while (k.hossz < _kotegMeret) {
        char* const eleje = k.adat.get();
        k.hossz = static_cast<std::size_t>(
            szokasosak(itt, _rekord, eleje + k.hossz, eleje + _kotegMeret) - eleje);
        if (k.hossz >= _kotegMeret) break;
        const kurzor elotte = itt;
        const lepes l = kovetkezoRekord(itt, _rekord);
        if (l == lepes::kesobb) {
          itt = elotte;
          break;
        }
        rekordotIr(k, l);
      }
      _be.halad(itt);
      if (k.hossz >= _kotegMeret) {
        k.utolso = false;
        break;
      }
      // What they left: one record, or one stray byte, through the reader that refills.
      if (!rekordotIr(k, kovetkezoRekord(_be, _rekord))) break;
    }
  } catch (...) {
    _hiba = std::current_exception();
    k.utolso = true;
  }
  if (_haladas) _haladas(_be.olvasott());
}

void rekordfolyam::koteg::novel(std::size_t n) {
  const std::size_t uj = std::max(2 * kapacitas, hossz + n);
  // A name that ends near the capacity is read past it, into bytes that nothing uses.
  auto p = std::make_unique_for_overwrite<char[]>(uj + bitek::rovidNev);
  if (hossz != 0) std::memcpy(p.get(), adat.get(), hossz);
  adat = std::move(p);
  kapacitas = uj;
}
