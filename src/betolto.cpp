// The loader; see betolto.h.
#include "betolto.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bitek.h"
#include "class.h"
#include "idezes.h"
#include "munkasok.h"
#include "rendszer.h"
#include "tagolo.h"

namespace {

// The window and its chunks' records are what a load holds besides the tree, so a window is a
// share of the description, small beside the tree, but not so small that the phases' joins outweigh
// their work.
constexpr std::uint64_t ablakResze = 64;
constexpr std::size_t legkisebbAblak = 256 * 1024;

// The description, a window at a time: from memory, from a regular file (each thread reading a
// piece of the window at a position of its own), or from a pipe (as its bytes arrive).
class bemenet {
 public:
  explicit bemenet(std::string_view adat) : _adat(adat) {}
  explicit bemenet(int fd)
      : _fd(fd), _hol(rendszer::olvasasiHely(fd)), _fajlMerete(rendszer::fajlMerete(fd)) {
    if (_hol < 0) rendszer::csovetBovit(fd);
  }

  // Holds at least `meret` bytes from where the description was consumed to, unless it ends
  // first, reading `szelet` bytes on each thread at once where it can. Returns false when reading
  // fails, with the reason in `hiba()`.
  bool tolt(std::size_t meret, munkasok* m, std::size_t szelet);
  // The bytes held and whether the description ends with them.
  const char* eleje() const { return _eleje; }
  std::size_t hossz() const { return _hossz; }
  bool vegso() const { return _vegso; }
  // Names among the bytes held may be read up to here.
  const char* olvashatoVege() const {
    return _fd < 0 ? _adat.data() + _adat.size() : _eleje + _hossz + bitek::rovidNev;
  }
  // The first `n` bytes held have been consumed.
  void halad(std::size_t n);
  std::uint64_t olvasott() const { return _olvasott; }
  // The bytes from where the description was consumed to its end, where that is known: in memory,
  // or in a regular file not yet read up to the size it had when it was opened. Not from a pipe,
  // nor from a file that has grown since.
  std::optional<std::uint64_t> hatraVan() const {
    if (_fd < 0) return _adat.size() - _kezdet;
    if (_hol < 0 || static_cast<std::uint64_t>(_hol) >= _fajlMerete) return std::nullopt;
    return _fajlMerete - static_cast<std::uint64_t>(_hol);
  }
  int hiba() const { return _hiba; }

 private:
  bool fajlbol(std::size_t meret, munkasok* m, std::size_t szelet);
  bool csobol(std::size_t meret);
  void helyet(std::size_t meret);

  std::string_view _adat;
  std::size_t _kezdet = 0;  // in memory: where the bytes held start
  int _fd = -1;
  std::int64_t _hol = -1;  // a regular file: where the bytes held start in it
  std::uint64_t _fajlMerete = 0;
  std::unique_ptr<char[]> _puffer;
  std::size_t _kapacitas = 0;
  const char* _eleje = nullptr;
  std::size_t _hossz = 0;
  bool _vegso = false;
  std::uint64_t _olvasott = 0;
  int _hiba = 0;
};

bool bemenet::tolt(std::size_t meret, munkasok* m, std::size_t szelet) {
  if (_fd < 0) {
    _eleje = _adat.data() + _kezdet;
    _hossz = std::min(meret, _adat.size() - _kezdet);
    _vegso = _kezdet + _hossz == _adat.size();
    _olvasott = _kezdet + _hossz;
    return true;
  }
  return _hol >= 0 ? fajlbol(meret, m, szelet) : csobol(meret);
}

void bemenet::helyet(std::size_t meret) {
  if (_kapacitas >= meret) return;
  auto uj = std::make_unique_for_overwrite<char[]>(meret + bitek::rovidNev);
  if (_hossz != 0) std::memcpy(uj.get(), _eleje, _hossz);
  _puffer = std::move(uj);
  _kapacitas = meret;
  _eleje = _puffer.get();
}

bool bemenet::fajlbol(std::size_t meret, munkasok* m, std::size_t szelet) {
  _hossz = 0;
  helyet(meret);
  const std::size_t db = (meret + szelet - 1) / szelet;
  std::vector<std::ptrdiff_t> olvasott(db);
  const auto darabot = [&](std::size_t i, unsigned) {
    char* const p = _puffer.get() + i * szelet;
    const std::size_t kell = std::min(szelet, meret - i * szelet);
    std::size_t van = 0;
    while (van < kell) {
      const std::ptrdiff_t n = rendszer::olvasInnen(
          _fd, p + van, kell - van, _hol + static_cast<std::int64_t>(i * szelet + van));
      if (n < 0) {
        olvasott[i] = -errno;
        return;
      }
      if (n == 0) break;
      van += static_cast<std::size_t>(n);
    }
    olvasott[i] = static_cast<std::ptrdiff_t>(van);
  };
  if (m != nullptr) {
    m->futtat(db, darabot);
  } else {
    for (std::size_t i = 0; i < db; ++i) darabot(i, 0);
  }
  // The bytes held end at the first piece that the file did not fill.
  for (std::size_t i = 0; i < db; ++i) {
    if (olvasott[i] < 0) {
      _hiba = static_cast<int>(-olvasott[i]);
      return false;
    }
    _hossz += static_cast<std::size_t>(olvasott[i]);
    if (static_cast<std::size_t>(olvasott[i]) < std::min(szelet, meret - i * szelet)) break;
  }
  _vegso = _hossz < meret;
  _olvasott = static_cast<std::uint64_t>(_hol) + _hossz;
  return true;
}

bool bemenet::csobol(std::size_t meret) {
  helyet(meret);
  while (_hossz < meret && !_vegso) {
    const std::ptrdiff_t n = rendszer::olvas(_fd, _puffer.get() + _hossz, meret - _hossz);
    if (n < 0) {
      _hiba = errno;
      return false;
    }
    _vegso = n == 0;
    _hossz += static_cast<std::size_t>(n);
    _olvasott += static_cast<std::uint64_t>(n);
  }
  return true;
}

void bemenet::halad(std::size_t n) {
  if (_fd < 0) {
    _kezdet += n;
  } else if (_hol >= 0) {
    _hol += static_cast<std::int64_t>(n);
  } else {
    std::memmove(_puffer.get(), _puffer.get() + n, _hossz - n);
    _hossz -= n;
  }
}

// Where a chunk that would start at `b` of the bytes [a, a + vege) starts: right after whitespace.
std::size_t kezdete(const char* a, std::size_t b, std::size_t vege) {
  if (b == 0 || b >= vege || bitek::feher(uchar(a[b - 1]))) return b;
  return std::min(vege, static_cast<std::size_t>(feherig(a + b, a + vege) - a) + 1);
}

// What a chunk's records start from: how many directories are queued, which one is being filled,
// and how many have been declared, each numbered in the order of its `D` record, the root 0.
struct indulas {
  std::uint64_t varo = 0;
  std::uint64_t kitoltott = 0;
  std::uint64_t bejelentett = 0;
};

// A directory's run of entries within a chunk.
struct csoport {
  const bejegyzes* elso = nullptr;
  std::uint64_t darab = 0;
};

// A run that may go on in the chunks that follow: the directory numbered `szam`, and the room for a
// continuation mark after its last entry.
struct nyitottFutam {
  std::uint64_t szam = 0;
  csoport futam;
  char* jelHely = nullptr;
};

class betoltes {
 public:
  betoltes(fajlrendszer& fs, const felosztas& f, szelesseg sz)
      : _fs(fs),
        _legnagyobbAblak(std::max<std::size_t>(f.ablak, 1)),
        _darabMeret(std::max<std::size_t>(f.darab, 1)),
        _szelesseg(sz),
        _szalak(f.szalak != 0 ? f.szalak : rendszer::processzorok()) {
    _varo.push_back(&fs.fo());
    _epitok.push_back(fs.ujEpito());
  }

  betoltesVege olvas(bemenet& be, kimenet* ki);

 private:
  struct reszlet {
    darab d;
    indulas i;
    std::vector<csoport> csoportok;
    char* jelHely = nullptr;
  };

  // The window for a description of `hossz` bytes, where that is known, `olvasott` of which have
  // arrived: a share of its length, or else of what has arrived, rounded down to a power of two so
  // that a pipe's window grows by doubling.
  std::size_t ablakNeki(std::optional<std::uint64_t> hossz, std::uint64_t olvasott) const {
    const std::uint64_t resze = hossz ? *hossz / ablakResze : std::bit_floor(olvasott / ablakResze);
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(
        resze, std::min(_legnagyobbAblak, legkisebbAblak), _legnagyobbAblak));
  }
  // A thread beyond a window's chunks would find nothing to read. Starting one takes longer than
  // reading a window's chunks, so a description that one window holds is loaded on the calling
  // thread, and one of a few windows on no more threads than it has windows, where their number is
  // known. A pipe's first windows are small, and so is its share of threads: reading it, on the
  // calling thread, bounds its load.
  unsigned szalakNeki(const bemenet& be, std::size_t meret) const {
    if (be.vegso()) return 1;
    std::uint64_t n = std::max<std::size_t>(meret / _darabMeret, 1);
    if (const std::optional<std::uint64_t> hatra = be.hatraVan()) {
      n = std::min(n, (*hatra + meret - 1) / meret);
    }
    return static_cast<unsigned>(std::clamp<std::uint64_t>(n, 1, _szalak));
  }
  munkasok* dolgozok() {
    if (_dolgozok == nullptr && _kellSzal > 1) {
      _dolgozok = std::make_unique<munkasok>(_kellSzal);
      while (_epitok.size() < _dolgozok->szalak()) _epitok.push_back(_fs.ujEpito());
    }
    return _dolgozok.get();
  }
  // The threads that a phase of `db` items runs on: those started already, or for more than one
  // item those that the rest of the description is worth.
  munkasok* dolgozokNeki(std::size_t db) { return db > 1 ? dolgozok() : _dolgozok.get(); }
  void futtat(std::size_t db, const munkasok::feladat& f) {
    munkasok* m = dolgozokNeki(db);
    if (m != nullptr) {
      m->futtat(db, f);
    } else {
      for (std::size_t i = 0; i < db; ++i) f(i, 0);
    }
  }
  directory*& varo(std::uint64_t szam) { return _varo[szam - _varoAlap]; }
  tagasNev neve(const jegy& j, std::array<char, bitek::rovidNev>& masolat) const {
    const char* p = _a + j.nevHol;
    if (j.nevHossz > bitek::rovidNev || _olvashato - p >= std::ptrdiff_t{bitek::rovidNev}) {
      return {{p, j.nevHossz}};
    }
    std::memcpy(masolat.data(), p, j.nevHossz);
    return {{masolat.data(), j.nevHossz}};
  }
  // The phases of a window, [0, vege) of the bytes held, in turn: its chunks cut and read; each
  // one's reading picked and its directories numbered; their entries built and given to their
  // directories.
  std::size_t darabokra(std::size_t vege);
  struct valasztas {
    vegallapot megallt;    // where the last chunk used stopped
    std::size_t hasznalt;  // the chunks whose records take effect
    std::uint64_t sorok;   // the newlines in the chunks
  };
  valasztas valaszt(std::size_t db);
  void felepit(std::size_t hasznalt);
  void epit(reszlet& r, fajlrendszer::epito& e);
  void osszefuz(const reszlet& r);
  void lezar(const nyitottFutam& f) {
    fajlrendszer::futamotAd(*varo(f.szam), f.futam.elso, f.futam.darab);
  }
  void utolsokat(std::size_t db);
  betoltesVege csonkaVeg(const vegallapot& v);
  std::uint64_t sora(std::uint64_t tagHol) const {
    return _sorok + 1 + static_cast<std::uint64_t>(std::count(_a, _a + tagHol, '\n'));
  }

  fajlrendszer& _fs;
  const std::size_t _legnagyobbAblak;
  const std::size_t _darabMeret;
  const szelesseg _szelesseg;
  const unsigned _szalak;
  std::unique_ptr<munkasok> _dolgozok;
  unsigned _kellSzal = 1;  // the threads that the rest of the description is worth
  std::vector<fajlrendszer::epito> _epitok;
  std::vector<reszlet> _reszletek;
  std::vector<std::size_t> _hatarok;  // where the chunks of the window start, and where it ends

  const char* _a = nullptr;  // the bytes held
  const char* _olvashato = nullptr;
  std::uint64_t _sorok = 0;  // newlines before them
  indulas _most;             // after the records so far
  nyitottFutam _nyitott;     // the run of the directory being filled
  // Directories from `_varoAlap` on, by number; those queued and the one being filled among them.
  std::vector<directory*> _varo;
  std::uint64_t _varoAlap = 0;
  // What a record cut off by the end of the data takes the place of its missing name or size with.
  std::string _utolsoNev;
  std::uint64_t _utolsoMeret = 0;
};

void betoltes::epit(reszlet& r, fajlrendszer::epito& e) {
  std::uint64_t varok = r.i.varo, kitoltott = r.i.kitoltott, bejelentett = r.i.bejelentett;
  r.csoportok.clear();
  csoport cs;
  std::array<char, bitek::rovidNev> masolat;
  const auto hozzaad = [&](const bejegyzes* b) {
    if (cs.darab++ == 0) cs.elso = b;
  };
  const auto egyet = [&](const jegy& j) {
    switch (j.tip) {
      case 'D': {
        directory* d = e.konyvtar(neve(j, masolat));
        varo(++bejelentett) = d;
        ++varok;
        hozzaad(d);
        break;
      }
      case 'F':
        hozzaad(e.fajl(neve(j, masolat), j.meret));
        break;
      default:
        if (varok != 0) {
          --varok;
          ++kitoltott;
          r.csoportok.push_back(cs);
          cs = {};
        }
        break;
    }
  };
  for (const jegy& j : r.d.elotag()) egyet(j);
  for (const jegy* j = r.d.folytatasEleje(); j != r.d.folytatasVege(); ++j) egyet(*j);
  r.csoportok.push_back(cs);
  r.jelHely = e.futamVege();
}

void betoltes::osszefuz(const reszlet& r) {
  const csoport& elso = r.csoportok.front();
  if (elso.darab != 0) {
    if (_nyitott.futam.darab != 0) {
      arena::jelet(_nyitott.jelHely, elso.elso);
    } else {
      _nyitott.futam.elso = elso.elso;
    }
    _nyitott.futam.darab += elso.darab;
    _nyitott.jelHely = r.jelHely;
  }
  if (r.csoportok.size() == 1) return;
  lezar(_nyitott);
  _nyitott = {r.i.kitoltott + r.csoportok.size() - 1, r.csoportok.back(), r.jelHely};
}

// Keeps the name of the last record of the first `db` chunks, and the size of the last file.
void betoltes::utolsokat(std::size_t db) {
  bool nev = false;
  const auto visszafele = [&](const jegy* eleje, const jegy* j) {
    while (j != eleje) {
      --j;
      if (!nev) {
        _utolsoNev.assign(_a + j->nevHol, j->nevHossz);
        nev = true;
      }
      if (j->tip == 'F') {
        _utolsoMeret = j->meret;
        return true;
      }
    }
    return false;
  };
  for (std::size_t c = db; c-- > 0;) {
    const darab& d = _reszletek[c].d;
    const std::vector<jegy>& e = d.elotag();
    if (visszafele(d.folytatasEleje(), d.folytatasVege()) ||
        visszafele(e.data(), e.data() + e.size())) {
      return;
    }
  }
}

betoltesVege betoltes::csonkaVeg(const vegallapot& v) {
  std::string nev = v.hol == resz::meret ? std::string(_a + v.nevHol, v.nevHossz) : _utolsoNev;
  const std::size_t hossz = nev.size();
  nev.resize(hossz + bitek::rovidNev);
  const tagasNev n{{nev.data(), hossz}};
  fajlrendszer::epito& e = _epitok.front();
  bejegyzes* b = nullptr;
  if (v.tip == 'D') b = e.konyvtar(n);
  if (v.tip == 'F') b = e.fajl(n, _utolsoMeret);
  if (b != nullptr) {
    if (_nyitott.futam.darab++ == 0) {
      _nyitott.futam.elso = b;
    } else {
      arena::jelet(_nyitott.jelHely, b);
    }
  }
  return {betoltesVege::csonka, sora(v.tagHol)};
}

std::size_t betoltes::darabokra(std::size_t vege) {
  const std::size_t db = std::max<std::size_t>(1, vege / _darabMeret);
  if (_reszletek.size() < db) _reszletek.resize(db);
  // Found in order, each from where the one before is at the earliest, so that a long word is
  // scanned once, not by every chunk that it covers.
  _hatarok.assign(1, 0);
  for (std::size_t i = 1; i <= db; ++i) {
    _hatarok.push_back(kezdete(_a, std::max(_hatarok.back(), vege * i / db), vege));
  }
  for (std::size_t i = 0; i < db; ++i) _reszletek[i].d.helyet(_hatarok[i + 1] - _hatarok[i]);
  // Read ahead from every place where a chunk may start only where other threads share the work.
  const munkasok* m = dolgozokNeki(db);
  const bool elore = db > 1 && m != nullptr && m->szalak() > 1;
  futtat(db, [&](std::size_t i, unsigned) {
    _reszletek[i].d.olvas(_a, _a + _hatarok[i], _a + _hatarok[i + 1], _szelesseg, elore);
  });
  return db;
}

betoltes::valasztas betoltes::valaszt(std::size_t db) {
  // Each chunk's reading goes on from where the one before stopped.
  valasztas v{{}, db, 0};
  for (std::size_t c = 0; c < db; ++c) {
    reszlet& r = _reszletek[c];
    r.d.valaszt(v.megallt);
    vegallapot m = r.d.megallt();
    if (m.orokolt) {
      m.tip = v.megallt.tip;
      m.tagHol = v.megallt.tagHol;
      if (v.megallt.hol == resz::meret) {
        m.nevHol = v.megallt.nevHol;
        m.nevHossz = v.megallt.nevHossz;
      }
    }
    r.i = _most;
    const seta& s = r.d.setaja();
    const std::uint64_t varok = s.vegen(_most.varo);
    _most.kitoltott += s.konyvtarak + _most.varo - varok;
    _most.bejelentett += s.konyvtarak;
    _most.varo = varok;
    v.sorok += r.d.sorok();
    v.megallt = m;
    if (m.hibas) {
      v.hasznalt = c + 1;
      break;
    }
  }
  _varo.resize(_most.bejelentett + 1 - _varoAlap);
  return v;
}

void betoltes::felepit(std::size_t hasznalt) {
  futtat(hasznalt, [&](std::size_t i, unsigned szal) { epit(_reszletek[i], _epitok[szal]); });
  // Runs that start and end within a chunk; those that go on across chunks are joined in order.
  futtat(hasznalt, [&](std::size_t i, unsigned) {
    const reszlet& r = _reszletek[i];
    for (std::size_t g = 1; g + 1 < r.csoportok.size(); ++g) {
      fajlrendszer::futamotAd(*varo(r.i.kitoltott + g), r.csoportok[g].elso, r.csoportok[g].darab);
    }
  });
  for (std::size_t c = 0; c < hasznalt; ++c) osszefuz(_reszletek[c]);
  utolsokat(hasznalt);
}

betoltesVege betoltes::olvas(bemenet& be, kimenet* ki) {
  const std::optional<std::uint64_t> hossz = be.hatraVan();
  std::size_t meret = ablakNeki(hossz, be.olvasott());
  // Consumes the first `kesz` bytes held, and gives the next window's size: the window doubled
  // where nothing could be consumed.
  const auto tovabb = [&](std::size_t kesz) {
    if (kesz != 0) be.halad(kesz);
    if (ki != nullptr) ki->haladas(be.olvasott());
    return kesz == 0 ? meret * 2 : ablakNeki(hossz, be.olvasott());
  };
  for (;;) {
    // A name that memory could hold is counted in 32 bits, and so are the places of names.
    if (meret > UINT32_MAX) throw std::bad_alloc();
    // A few pieces a thread, enough to even out their reads.
    const std::size_t olvasok = _dolgozok != nullptr ? _dolgozok->szalak() : 1;
    if (!be.tolt(meret, _dolgozok.get(), std::max(_darabMeret, meret / (4 * olvasok)))) {
      return {betoltesVege::olvasasiHiba, 0, be.hiba()};
    }
    if (_dolgozok == nullptr) _kellSzal = szalakNeki(be, meret);
    _a = be.eleje();
    _olvashato = be.olvashatoVege();
    // The window is cut after its last whitespace byte, so that no token runs on past it.
    std::size_t vege = be.hossz();
    if (!be.vegso()) {
      vege = static_cast<std::size_t>(utolsoFeherUtan(_a, _a + vege) - _a);
      if (vege == 0) {
        // A window starts where a record may, so what comes before its first tag is skipped: let
        // go of it, rather than hold a run of bytes that is no record while the window grows.
        meret = tovabb(static_cast<std::size_t>(elsoJel(_a, _a + be.hossz()) - _a));
        continue;
      }
    }
    valasztas v = valaszt(darabokra(vege));
    if (!be.vegso() && v.megallt.hol == resz::meret && v.megallt.tagHol == 0) {
      // The window holds only a file's tag and name, so nothing of it has taken effect. Where the
      // bytes after its last whitespace already end or decide the size, it is read again, cut
      // after them, rather than grown to hold what follows: bytes skipped up to the next tag, or
      // digits past the range.
      if (const std::size_t n = lezartMeret(_a + vege, _a + be.hossz(), _szelesseg); n != 0) {
        vege += n;
        v = valaszt(darabokra(vege));
      }
    }
    felepit(v.hasznalt);

    if (v.megallt.hibas) {
      lezar(_nyitott);
      return {betoltesVege::hibasMeret, sora(v.megallt.tagHol)};
    }
    if (be.vegso()) {
      betoltesVege eredmeny;
      if (v.megallt.hol != resz::jel) eredmeny = csonkaVeg(v.megallt);
      lezar(_nyitott);
      return eredmeny;
    }
    // A record that the window does not finish is read again with the next.
    std::size_t kesz = vege;
    std::uint64_t sorok = v.sorok;
    if (v.megallt.hol != resz::jel) {
      kesz = v.megallt.tagHol;
      sorok -= static_cast<std::uint64_t>(std::count(_a + kesz, _a + vege, '\n'));
    }
    _sorok += sorok;
    // Directories before the one being filled are done with.
    const std::uint64_t lejart = _nyitott.szam - _varoAlap;
    if (lejart > _varo.size() / 2) {
      _varo.erase(_varo.begin(), _varo.begin() + static_cast<std::ptrdiff_t>(lejart));
      _varoAlap = _nyitott.szam;
    }
    meret = tovabb(kesz);
  }
}

// Every load goes through here. Where `ki` is given, the load's progress goes there, and memory
// running out ends the process. Otherwise std::bad_alloc is thrown.
betoltesVege betolt(fajlrendszer& fs, bemenet be, const felosztas& f, szelesseg sz, kimenet* ki) {
  try {
    betoltes b(fs, f, sz);
    return b.olvas(be, ki);
  } catch (const std::bad_alloc&) {
    if (ki == nullptr) throw;
    elfogyottAMemoria(*ki);
  }
}

}  // namespace

betoltesVege betolt(fajlrendszer& fs, std::string_view adat, const felosztas& f, szelesseg sz) {
  return betolt(fs, bemenet(adat), f, sz, nullptr);
}

betoltesVege betolt(fajlrendszer& fs, int fd, const felosztas& f, szelesseg sz) {
  return betolt(fs, bemenet(fd), f, sz, nullptr);
}

void elfogyottAMemoria(kimenet& ki) {
  ki.hiba("Nincs eleg memoria a fajlrendszer felepitesehez\n");
  ki.kilep(1);
}

void fajlrendszer::feltolt(const std::string& fname, honnan h) {
  // A second load opens nothing.
  if (!_ures) {
    _ki.hiba("A falrendszer mar fel van toltve, nem irhato felul!\n");
    return;
  }
  _ures = false;
  _ki.urit();
  // Why the description cannot be read, said on standard error as the system's tools say it.
  std::string ok;
  int fd = -1;
  if (h == honnan::bemenetrol) {
    fd = rendszer::bemenetBajtonkent();
  } else if (fname.empty()) {
    ok = "no file name was given";
  } else if (fname.find('\0') != std::string::npos) {
    // Such a name names no file; the system would see only its first part.
    ok = idezes::uzenetbe(fname) + ": a file name cannot hold a NUL byte";
  } else if (fd = rendszer::megnyit(fname.c_str()); fd < 0) {
    ok = idezes::uzenetbe(fname) + ": " + std::strerror(errno);
  }
  betoltesVege eredmeny{betoltesVege::olvasasiHiba};
  if (fd >= 0) {
    _ki.haladasIndul(rendszer::fajlMerete(fd));
    eredmeny = betolt(*this, bemenet(fd), felosztas{}, _ki.meretek(), &_ki);
    if (h == honnan::fajlbol) rendszer::bezar(fd);
  }
  switch (eredmeny.hogyan) {
    case betoltesVege::teljes:
      return;
    case betoltesVege::hibasMeret:
    case betoltesVege::csonka:
      _ki.hiba("Hibas bejegyzes a(z) " + idezes::uzenetbe(fname) + " fajl " +
               std::to_string(eredmeny.sor) + ". soraban, a beolvasas itt megallt\n");
      return;
    case betoltesVege::olvasasiHiba:
      _ki.ir("Problema van ");
      _ki.nev(fname);
      _ki.ir(" fajllal\n");
      if (ok.empty()) ok = idezes::uzenetbe(fname) + ": " + std::strerror(eredmeny.rendszerHiba);
      _ki.hiba("fajlrendszer: " + ok + "\n");
      _ki.kilep(1);
  }
}
