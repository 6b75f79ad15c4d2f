// The read-ahead record stream; see rekordfolyam.h.
#include "rekordfolyam.h"

#include <algorithm>
#include <new>
#include <utility>

rekordfolyam::rekordfolyam(leiras be, std::size_t kotegMeret, std::function<bool()> tetlen)
    : _be(std::move(be)), _kotegMeret(kotegMeret), _tetlen(std::move(tetlen)) {
  _be.megorzi(_rekord.nev);
  tolt(_kotegek[0]);
  _kitoltott = 1;
  _p = _kotegek[0].adat.get();
  _hatar = _p + _kotegek[0].hossz;
  if (_kotegek[0].utolso) return;
  _szabad.store(kotegek - 1, std::memory_order_relaxed);
  try {
    _olvaso = std::thread([this] { olvasElore(); });
  } catch (const std::exception&) {
    // No thread to be had: the caller reads each batch itself when it needs one.
  }
}

rekordfolyam::~rekordfolyam() {
  if (!_olvaso.joinable()) return;
  _leall.store(true);
  // A change of the count wakes the reader, which then finds `_leall` set.
  _szabad.fetch_add(1);
  _szabad.notify_one();
  _olvaso.join();
}

bool rekordfolyam::var(std::atomic<int>& szamlalo, const std::atomic<bool>& vege) {
  while (szamlalo.load(std::memory_order_acquire) == 0 && !vege.load() && _tetlen && _tetlen()) {
  }
  for (bool aludt = false;;) {
    const int n = szamlalo.load(std::memory_order_acquire);
    if (n >= ebreszto || (n > 0 && !aludt)) return true;
    // `vege` is set after the last change to the count.
    if (vege.load()) return szamlalo.load(std::memory_order_acquire) > 0;
    szamlalo.wait(n, std::memory_order_acquire);
    aludt = true;
  }
}

void rekordfolyam::jelez(std::atomic<int>& szamlalo) {
  if (szamlalo.fetch_add(1, std::memory_order_release) + 1 == ebreszto) szamlalo.notify_one();
}

void rekordfolyam::olvasElore() {
  for (;;) {
    if (!var(_szabad, _leall)) return;
    _szabad.fetch_sub(1, std::memory_order_relaxed);
    koteg& k = _kotegek[_kitoltott];
    _kitoltott = (_kitoltott + 1) % kotegek;
    tolt(k);
    if (!k.utolso) {
      jelez(_teli);
      continue;
    }
    _teli.fetch_add(1, std::memory_order_release);
    _kesz.store(true);
    _teli.notify_one();
    return;
  }
}

bool rekordfolyam::kovetkezoKoteg() {
  for (;;) {
    if (_kotegek[_akt].utolso) {
      if (_hiba) std::rethrow_exception(_hiba);
      return false;
    }
    _akt = (_akt + 1) % kotegek;
    if (_olvaso.joinable()) {
      jelez(_szabad);
      var(_teli, _kesz);
      _teli.fetch_sub(1, std::memory_order_relaxed);
    } else {
      tolt(_kotegek[_akt]);
    }
    const koteg& k = _kotegek[_akt];
    _p = k.adat.get();
    _hatar = _p + k.hossz;
    if (_p != _hatar) return true;
  }
}

char* rekordfolyam::kodolt::ir(char* hova, const rekord& r) {
  const auto hossz = static_cast<std::uint32_t>(r.nev.size());
  hova[0] = r.tip;
  std::memcpy(hova + 1, &hossz, sizeof hossz);
  std::memcpy(hova + 5, &r.meret, sizeof r.meret);
  bitek::rovidMasol(hova + fej, r.nev.data(), r.nev.size());
  return hova + fej + hossz;
}

// Puts the record that reading ended with into `k`, and says whether reading goes on.
bool rekordfolyam::rekordotIr(koteg& k, lepes l) {
  switch (l) {
    case lepes::kihagyva:
      return true;
    case lepes::vege:
    case lepes::kesobb:
      return false;
    case lepes::rekord:
    case lepes::csonka:
    case lepes::hibasMeret:
      break;
  }
  // A record says how long its name is in 32 bits; no entry could hold a longer one anyway.
  if (_rekord.nev.size() > UINT32_MAX) throw std::bad_alloc();
  char* vege = kodolt::ir(k.hely(kodolt::fej + _rekord.nev.size()), _rekord);
  k.hossz = static_cast<std::size_t>(vege - k.adat.get());
  if (l == lepes::rekord) return true;
  _eredmeny = {l == lepes::csonka ? betoltes::csonka : betoltes::hibasMeret, _rekord.sor};
  return false;
}

void rekordfolyam::tolt(koteg& k) {
  k.hossz = 0;
  k.utolso = true;
  try {
    // Room for the records that fill the batch, unless one has a name longer than a line.
    k.hely(_kotegMeret + kodolt::fej + 4096);
    for (;;) {
      // Whole records in the bytes at hand, which are nearly all of them, are read with the
      // cursor in registers.
      puffer itt = _be.kez();
      while (k.hossz < _kotegMeret) {
        if (itt.szokasos(_rekord)) {
          // The room reserved above holds a whole batch and a record of the usual shape after it.
          k.hossz =
              static_cast<std::size_t>(kodolt::ir(k.adat.get() + k.hossz, _rekord) - k.adat.get());
          continue;
        }
        const puffer elotte = itt;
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
  if (k.utolso && _be.olvasasiHiba() != 0) {
    _eredmeny = {betoltes::olvasasiHiba, 0, _be.olvasasiHiba()};
  }
}

void rekordfolyam::koteg::novel(std::size_t n) {
  const std::size_t uj = std::max(2 * kapacitas, hossz + n);
  // A name that ends near the capacity is read past it, into bytes that nothing uses.
  auto p = std::make_unique_for_overwrite<char[]>(uj + nevbolOlvashato);
  if (hossz != 0) std::memcpy(p.get(), adat.get(), hossz);
  adat = std::move(p);
  kapacitas = uj;
}
