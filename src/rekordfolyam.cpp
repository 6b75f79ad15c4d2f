// The read-ahead record stream; see rekordfolyam.h.
#include "rekordfolyam.h"

#include <algorithm>
#include <new>
#include <utility>

rekordfolyam::rekordfolyam(leiras be, std::size_t kotegMeret, std::function<void()> kotegUtan)
    : _be(std::move(be)), _kotegMeret(kotegMeret), _kotegUtan(std::move(kotegUtan)) {
  _be.megorzi(_rekord.nev);
  tolt(_kotegek[0]);
  _kitoltott = 1;
  _p = _kotegek[0].adat.get();
  _hatar = _p + _kotegek[0].hossz;
  if (_kotegek[0].utolso) return;
  _szabad = kotegek - 1;
  try {
    _olvaso = std::thread([this] { olvasElore(); });
  } catch (const std::exception&) {
    // No thread to be had: the caller reads each batch itself when it needs one.
  }
}

rekordfolyam::~rekordfolyam() {
  if (!_olvaso.joinable()) return;
  {
    const std::lock_guard lakat(_zar);
    _leall = true;
  }
  _valtozott.notify_all();
  _olvaso.join();
}

void rekordfolyam::olvasElore() {
  for (;;) {
    {
      std::unique_lock lakat(_zar);
      _valtozott.wait(lakat, [this] { return _szabad > 0 || _leall; });
      if (_leall) return;
      --_szabad;
    }
    koteg& k = _kotegek[_kitoltott];
    _kitoltott = (_kitoltott + 1) % kotegek;
    tolt(k);
    {
      const std::lock_guard lakat(_zar);
      ++_teli;
    }
    _valtozott.notify_all();
    if (k.utolso) return;
    if (_kotegUtan) _kotegUtan();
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
      std::unique_lock lakat(_zar);
      ++_szabad;
      _valtozott.notify_all();
      _valtozott.wait(lakat, [this] { return _teli > 0; });
      --_teli;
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
