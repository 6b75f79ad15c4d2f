// The readings of a chunk; see tagolo.h.
#include "tagolo.h"

#include <algorithm>
#include <utility>

namespace {

// How many steps (records and skipped bytes) a reading from another place is taken in step with
// the reading from a tag, to see whether they meet. Readings that resume in a name or size meet
// within a record or two, unless the bytes are made to keep them apart, such as a long run of `D`
// words; those go on alone.
constexpr int lepesKorlat = 512;

// Which reading goes on from where `v` stopped: 0 to 2 for `darab::_masok`.
int melyik(const vegallapot& v) {
  if (v.hol == resz::meret) return 2;
  return v.tip == 'F' ? 1 : 0;
}

// Reads one step from `p` within [p, vege), through the reader that handles every case, adding
// the newlines that it passes to `sorok`.
lepes lep(const char*& p, const char* vege, rekord& r, resz honnan, szelesseg sz,
          std::uint64_t& sorok) {
  olvaso be(std::string_view(p, static_cast<std::size_t>(vege - p)), sz);
  const lepes l = kovetkezoRekord(be, r, honnan);
  p = be.kez().hol();
  sorok += be.sor() - 1;
  return l;
}
lepes lep(const char*& p, const char* vege, rekord& r, resz honnan, szelesseg sz) {
  std::uint64_t sorok = 0;
  return lep(p, vege, r, honnan, sz, sorok);
}

// Where the tag stands of a record read from `p` on.
const char* tagja(const char* p, const char* vege) {
  std::uint64_t sor = 0;
  return atugor(p, vege, sor);
}

class olvasasa {
 public:
  olvasasa(const char* ablak, olvasat& o) : _ablak(ablak), _o(o) {}

  void felvesz(const rekord& r) {
    _o.jegyek.push_back({r.meret, static_cast<std::uint32_t>(r.nev.data() - _ablak),
                         static_cast<std::uint32_t>(r.nev.size()), r.tip});
  }
  // Takes the step `l` that read `r`, the record from `honnan`, which began at `eleje` (its tag,
  // unless it resumed a record of the chunk before), and ended at the chunk's end `vege` unless it
  // read a whole record. Returns whether the reading goes on.
  bool lepett(lepes l, const rekord& r, resz honnan, const char* eleje, const char* vege) {
    vegallapot& v = _o.megallt;
    switch (l) {
      case lepes::rekord:
        felvesz(r);
        return true;
      case lepes::kihagyva:
        return true;
      case lepes::nincsTobb:
        v = {};
        return false;
      case lepes::hibasMeret:
        felvesz(r);
        v.hibas = true;
        break;
      case lepes::nevNelkul:
        v.hol = resz::nev;
        break;
      case lepes::meretNelkul:
        v.hol = resz::meret;
        v.nevHol = static_cast<std::uint32_t>(r.nev.data() - _ablak);
        v.nevHossz = static_cast<std::uint32_t>(r.nev.size());
        break;
      case lepes::kesobb:
        break;
    }
    v.tip = r.tip;
    v.orokolt = honnan != resz::jel;
    if (!v.orokolt) v.tagHol = static_cast<std::uint64_t>(tagja(eleje, vege) - _ablak);
    return false;
  }

 private:
  const char* _ablak;
  olvasat& _o;
};

// Reads [p, vege) from `honnan` (a record with `tip` resumed unless it is `resz::jel`) to its end,
// into `o`, nearly every record in one scan for whitespace. Returns the newlines in [p, vege).
std::uint64_t vegigOlvas(const char* ablak, const char* p, const char* vege, resz honnan, char tip,
                         szelesseg sz, olvasat& o) {
  olvasasa ki(ablak, o);
  rekord r;
  r.tip = tip;
  std::uint64_t sorok = 0;
  // A reading that stops early, at a record that ends the load, leaves the rest to be counted.
  const auto megall = [&](const char* itt) {
    return sorok + static_cast<std::uint64_t>(std::count(itt, vege, '\n'));
  };
  if (honnan != resz::jel) {
    const char* eleje = p;
    if (!ki.lepett(lep(p, vege, r, honnan, sz, sorok), r, honnan, eleje, vege)) return megall(p);
  }
  o.jegyek.reserve(o.jegyek.size() + static_cast<std::size_t>(vege - p) / darab::rekordonkent);
  kurzor itt(p, vege, 0);
  for (;;) {
    while (itt.szokasos(r)) ki.felvesz(r);
    const kurzor elotte = itt;
    lepes l = kovetkezoRekord(itt, r);
    if (l == lepes::rekord) {
      ki.felvesz(r);
      continue;
    }
    if (l == lepes::kihagyva) continue;
    sorok += elotte.sor();
    const char* q = elotte.hol();
    l = lep(q, vege, r, resz::jel, sz, sorok);
    if (!ki.lepett(l, r, resz::jel, elotte.hol(), vege)) return megall(q);
    itt = kurzor(q, vege, 0);
  }
}

// The record that the chunk before began, where `jegyek` start with it: its tag and name are known
// only now.
void folytatja(std::vector<jegy>& jegyek, const vegallapot& elotte) {
  if (elotte.hol == resz::jel || jegyek.empty()) return;
  jegy& elso = jegyek.front();
  elso.tip = elotte.tip;
  if (elotte.hol == resz::meret) {
    elso.nevHol = elotte.nevHol;
    elso.nevHossz = elotte.nevHossz;
  }
}

}  // namespace

void darab::olvas(const char* ablak, const char* eleje, const char* vege, szelesseg sz,
                  bool elore) {
  _ablak = ablak;
  _szelesseg = sz;
  _eleje = eleje;
  _vege = vege;
  // The records' room is kept from window to window.
  _t.jegyek.clear();
  _t.megallt = {};
  _olvasatlan = !elore;
  if (!elore) return;
  _sorok = vegigOlvas(ablak, eleje, vege, resz::jel, 0, sz, _t);

  // Each other reading is stepped on with the one from a tag, whichever is behind, until they
  // stand at the same byte between records.
  constexpr resz honnan[3] = {resz::nev, resz::nev, resz::meret};
  constexpr char tip[3] = {'D', 'F', 'F'};
  for (int h = 0; h < 3; ++h) {
    masik& m = _masok[h];
    m.mi = masik::eldontetlen;
    m.tol = 0;
    m.o.jegyek.clear();
    m.o.megallt = {};
    olvasasa ki(ablak, m.o);
    const char* pT = eleje;
    const char* pM = eleje;
    resz hM = honnan[h];
    bool tMegy = true;
    std::size_t tJegyek = 0;
    rekord rT, rM;
    rM.tip = tip[h];
    for (int lepesek = 0; lepesek < lepesKorlat; ++lepesek) {
      if (hM == resz::jel && pT == pM && tMegy) {
        m.mi = masik::talalkozott;
        m.tol = tJegyek;
        break;
      }
      if (tMegy && pT <= pM) {
        const lepes l = lep(pT, vege, rT, resz::jel, sz);
        if (l == lepes::rekord) ++tJegyek;
        tMegy = l == lepes::rekord || l == lepes::kihagyva;
        continue;
      }
      const char* elotte = pM;
      const resz h0 = hM;
      hM = resz::jel;
      if (!ki.lepett(lep(pM, vege, rM, h0, sz), rM, h0, elotte, vege)) {
        m.mi = masik::teljes;
        break;
      }
    }
    // Bytes that keep the readings apart, such as a long run of `D` words, leave each of them a
    // reading of the whole chunk: this one goes on to the end here, on the chunk's own thread.
    if (m.mi == masik::eldontetlen) {
      vegigOlvas(ablak, pM, vege, hM, rM.tip, sz, m.o);
      m.mi = masik::teljes;
    }
    const jegy* j = m.o.jegyek.data();
    m.utja = m.o.jegyek.empty() ? seta{} : seta::ezeken(j + 1, j + m.o.jegyek.size());
  }

  // The queue over the records that follow where each reading met the one from a tag, from the
  // last meeting back to the first, and then over all of them.
  int sorrend[3] = {0, 1, 2};
  std::sort(sorrend, sorrend + 3, [&](int a, int b) { return _masok[a].tol > _masok[b].tol; });
  const jegy* j = _t.jegyek.data();
  std::size_t ig = _t.jegyek.size();
  seta utja;
  for (const int h : sorrend) {
    if (_masok[h].mi != masik::talalkozott) continue;
    const std::size_t tol = _masok[h].tol;
    utja = seta::ezeken(j + tol, j + ig).utana(utja);
    ig = tol;
    _tUtjai[h] = utja;
  }
  _tUtja = seta::ezeken(j, j + ig).utana(utja);
}

void darab::valaszt(const vegallapot& elotte) {
  if (elotte.hol == resz::jel || _olvasatlan) {
    if (std::exchange(_olvasatlan, false)) {
      _sorok = vegigOlvas(_ablak, _eleje, _vege, elotte.hol, elotte.tip, _szelesseg, _t);
      folytatja(_t.jegyek, elotte);
      _tUtja = seta::ezeken(_t.jegyek.data(), _t.jegyek.data() + _t.jegyek.size());
    }
    static const std::vector<jegy> semmi;
    _elotag = &semmi;
    _tol = 0;
    _valasztottMegallt = &_t.megallt;
    _seta = _tUtja;
    return;
  }
  const int h = melyik(elotte);
  masik& m = _masok[h];
  folytatja(m.o.jegyek, elotte);
  _elotag = &m.o.jegyek;
  const jegy* j = m.o.jegyek.data();
  _seta = m.o.jegyek.empty() ? seta{} : seta::ezeken(j, j + 1).utana(m.utja);
  if (m.mi == masik::talalkozott) {
    _tol = m.tol;
    _valasztottMegallt = &_t.megallt;
    _seta = _seta.utana(_tUtjai[h]);
  } else {
    _tol = _t.jegyek.size();
    _valasztottMegallt = &m.o.megallt;
  }
}
