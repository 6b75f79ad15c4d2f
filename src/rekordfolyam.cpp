// The read-ahead record stream; see rekordfolyam.h.
#include "rekordfolyam.h"

#include <algorithm>
#include <new>
#include <utility>

rekordfolyam::rekordfolyam(leiras be, std::size_t kotegMeret, std::function<bool()> tetlen)
    : _be(std::move(be)), _kotegMeret(kotegMeret), _tetlen(std::move(tetlen)) {
  tolt(_kotegek[0]);
  _kitoltott = 1;
  _p = _kotegek[0].adat.get();
  _hatar = _p + _kotegek[0].hossz;
  if (_kotegek[0].utolso) return;
  _ures.release(kotegek - 1);
  try {
    _olvaso = std::thread([this] { olvasElore(); });
  } catch (const std::exception&) {
    // No thread to be had: the caller reads each batch itself when it needs one.
  }
}

rekordfolyam::~rekordfolyam() {
  if (!_olvaso.joinable()) return;
  _leall = true;
  _ures.release();
  _olvaso.join();
}

void rekordfolyam::olvasElore() {
  for (;;) {
    while (!_ures.try_acquire()) {
      if (!_tetlen || !_tetlen()) {
        _ures.acquire();
        break;
      }
    }
    if (_leall) return;
    koteg& k = _kotegek[_kitoltott];
    _kitoltott = (_kitoltott + 1) % kotegek;
    tolt(k);
    _teli.release();
    if (k.utolso) return;
  }
}

bool rekordfolyam::kovetkezoKoteg() {
  for (;;) {
    koteg& regi = _kotegek[_akt];
    if (regi.utolso) {
      if (_hiba) std::rethrow_exception(_hiba);
      return false;
    }
    _akt = (_akt + 1) % kotegek;
    if (_olvaso.joinable()) {
      _ures.release();
      _teli.acquire();
    } else {
      tolt(_kotegek[_akt]);
    }
    const koteg& k = _kotegek[_akt];
    _p = k.adat.get();
    _hatar = _p + k.hossz;
    if (_p != _hatar) return true;
  }
}

// Names are copied into a batch in moves of the size that the arena copies them in again.
static void nevetIr(char* hova, const char* nev, std::size_t hossz, bool tulIs) {
  nevetMasol<arena::rovidNev>(hova, nev, hossz, tulIs);
}

void rekordfolyam::tolt(koteg& k) {
  k.hossz = 0;
  k.utolso = true;
  try {
    // Room for the record that fills the batch, unless its name is longer than a line.
    k.hely(_kotegMeret + fej + 4096);
    for (;;) {
      gyorsan(k);
      if (k.hossz >= _kotegMeret) {
        k.utolso = false;
        break;
      }
      // What the fast loop left: one record, or one stray byte, through the token reader.
      const int c = _be.jel();
      if (c < 0) break;
      if (c != 'D' && c != 'F' && c != '#') continue;
      const std::uint64_t sor = _be.sor();
      std::string_view nev;
      const bool vanNev = _be.nev(nev);
      if (!vanNev) nev = _nevMasolat.assign(_nev);
      // A record says how long its name is in 32 bits; no entry could hold a longer one anyway.
      if (nev.size() > UINT32_MAX) throw std::bad_alloc();
      // The name goes into the batch before the size is read, which may reuse the bytes it views.
      const auto hossz = static_cast<std::uint32_t>(nev.size());
      char* r = k.hely(fej + hossz);
      nevetIr(r + fej, nev.data(), hossz, false);
      _nev = {r + fej, hossz};
      k.hossz += fej + hossz;
      betoltes::allapot v = vanNev ? betoltes::teljes : betoltes::csonka;
      if (c == 'F') {
        switch (_be.meret(_meret)) {
          case leiras::szam::rendben:
            break;
          case leiras::szam::hianyzik:
            v = betoltes::csonka;
            break;
          case leiras::szam::hibas:
            v = betoltes::hibasMeret;
            break;
        }
      }
      fejetIr(r, static_cast<char>(c), hossz, _meret);
      if (v != betoltes::teljes) {
        _eredmeny = {v, sor};
        break;
      }
    }
  } catch (...) {
    _hiba = std::current_exception();
    k.utolso = true;
  }
  if (k.utolso && _be.olvasasiHiba()) _eredmeny = {betoltes::olvasasiHiba};
}

// Whole records that lie in the buffer at hand and are read without trouble, which are nearly all
// of them, are read here with the cursor in registers. Anything else is left to the reader's token
// functions: records that run on past the buffer, unknown bytes, sizes that are long or malformed,
// the end of the data.
void rekordfolyam::gyorsan(koteg& k) {
  const leiras::ablak a = _be.kez();
  const char* p = a.p;
  std::uint64_t sor = a.sor;
  char* ki = k.adat.get() + k.hossz;
  char* const hatar = k.adat.get() + _kotegMeret;
  char* const vege = k.adat.get() + k.kapacitas;
  std::uint32_t meret = _meret;
  const char* utolso = nullptr;  // the last record written here
  while (ki < hatar) {
#if defined(__SSE2__)
    // Most records take the shortest way, which reads 64 bytes.
    if (a.vege - p >= 64 && vege - ki >= static_cast<std::ptrdiff_t>(fej + 64)) {
      char tip;
      std::string_view nev;
      if (const char* q = leiras::tipikus(p, tip, nev, meret, sor)) {
        fejetIr(ki, tip, static_cast<std::uint32_t>(nev.size()), meret);
        utolso = ki;
        // The 64 bytes read and the room checked above cover 32 from the name's start.
        nevetIr(ki + fej, nev.data(), nev.size(), true);
        ki += fej + nev.size();
        p = q;
        continue;
      }
    }
#endif
    std::uint64_t s = sor;
    const char* q = leiras::atugor(p, a.vege, s);
    if (q == a.vege) break;
    const char tip = *q;
    if (tip != 'D' && tip != 'F' && tip != '#') break;
    const char* nev = leiras::atugor(q + 1, a.vege, s);
    if (nev == a.vege) break;
    const char* nevVege = leiras::uresig(nev, a.vege);
    if (nevVege == a.vege) break;
    const auto hossz = static_cast<std::size_t>(nevVege - nev);
    if (static_cast<std::size_t>(vege - ki) < fej + hossz) break;
    q = nevVege;
    if (tip == 'F') {
      q = leiras::rovidMeret(leiras::atugor(q, a.vege, s), a.vege, meret);
      if (q == nullptr) break;
    }
    fejetIr(ki, tip, static_cast<std::uint32_t>(hossz), meret);
    utolso = ki;
    constexpr auto rovid = static_cast<std::ptrdiff_t>(arena::rovidNev);
    nevetIr(ki + fej, nev, hossz, a.vege - nev >= rovid && vege - (ki + fej) >= rovid);
    ki += fej + hossz;
    p = q;
    sor = s;
  }
  _meret = meret;
  if (utolso != nullptr) {
    std::uint32_t hossz;
    std::memcpy(&hossz, utolso + 1, sizeof hossz);
    _nev = {utolso + fej, hossz};
  }
  k.hossz = static_cast<std::size_t>(ki - k.adat.get());
  _be.halad(p, sor);
}

void rekordfolyam::koteg::novel(std::size_t n) {
  const std::size_t uj = std::max(2 * kapacitas, hossz + n);
  auto p = std::make_unique_for_overwrite<char[]>(uj + tulolvashato);
  if (hossz != 0) std::memcpy(p.get(), adat.get(), hossz);
  adat = std::move(p);
  kapacitas = uj;
}
