// The describer; see leiro.h.
//
// The walk goes a batch of pending directories at a time, in the order their `D` records are
// written. Worker threads list the batch's directories side by side, each taking the next one not
// yet taken: opening it, reading its entries, looking at each, sorting them, and making the
// pending directories of its subdirectories; a large directory's entries are looked at by every
// thread, in a phase of their own. After the batch, its subdirectories are queued in order, so
// that the next batch may already hold them, and in the same phase as that next batch is listed,
// one thread writes the sections of this one. Most of a walk is the system's work on those
// entries, and that is what runs on every core.
//
// A directory is opened by its name from its parent's descriptor, which the parent keeps from its
// own listing until the last of its subdirectories has been listed: one open per directory, and no
// path the system is given is longer than a name, however deep the tree. Descriptors kept are
// bounded by what the process may open; past that bound, a directory is opened name by name from
// its nearest ancestor that holds one (the root always does), and when the system has no more
// descriptors to give, the ones kept are released and the directory is tried again. Memory is
// bounded by the directories pending and their ancestors, and by a batch's entries.
#include "leiro.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bitek.h"
#include "idezes.h"
#include "kimenet.h"
#include "minta.h"
#include "munkasok.h"
#include "rendszer.h"

namespace {

// A directory pending or the ancestor of one.
struct mappa {
  std::shared_ptr<mappa> szulo;  // none for the root
  std::string nev;               // as the system names it
  int fd = -1;                   // kept while subdirectories of it wait to be listed
  std::size_t varoGyerekek = 0;  // those subdirectories

  // Releases the ancestors that no other directory needs one after another: released from each
  // other's destructors, a chain of them would take the stack as deep as the tree.
  ~mappa() {
    if (fd >= 0) rendszer::konyvtaratBezar(fd);
    for (std::shared_ptr<mappa> p = std::move(szulo); p != nullptr && p.use_count() == 1;) {
      p = std::move(p->szulo);
    }
  }
};

// One directory of a batch, and what listing it found.
struct munka {
  munka(std::shared_ptr<mappa> mi, std::string n) : m(std::move(mi)), nev(std::move(n)) {}

  std::shared_ptr<mappa> m;  // none where its entries are not read (another file system)
  std::string nev;           // as the system names it
  std::vector<rendszer::konyvtarElem> elemek;
  std::vector<int> nezve;  // for each entry, what looking at it gave
  std::vector<std::string> eltuntek;
  std::vector<munka> gyerekek;  // its subdirectories, in order, to be queued once it is listed
  int fd = -1;  // open while it is listed, and after, where subdirectories are to be opened from it
  int hiba = 0;
  bool ujra = false;  // no descriptor was to be had for it
  bool nagy = false;  // its entries are to be looked at by every thread
};

bool feher(char c) { return bitek::feher(static_cast<unsigned char>(c)); }

bool fehernel(const std::string& nev) { return std::any_of(nev.begin(), nev.end(), feher); }

// Writes `nev` as the format can hold it: whitespace, which would end it, as '?'. `feherrel` says
// whether it holds any, where the caller has looked already.
void irhatoan(kimenet& ki, const std::string& nev, bool feherrel) {
  if (!feherrel) return ki.nev(nev);
  std::string irt = nev;
  std::replace_if(irt.begin(), irt.end(), feher, '?');
  ki.nev(irt);
}

// A share of the entries of a large directory, to be looked at by one thread.
struct resz {
  munka* w;
  std::size_t tol, ig;
};

// How a batch's directories are listed, by any thread; it changes nothing but the directory
// listed.
class listazo {
 public:
  // A directory with more entries to look at than this has them looked at by every thread, in
  // shares of `reszMeret`, small enough that the shares of one such directory keep every thread
  // busy. A small one is looked at by the thread that read it: shared, it would cost a phase of
  // its own, and the threads would contend for it in the system.
  static constexpr std::size_t nagyKonyvtar = 1024;
  static constexpr std::size_t reszMeret = 128;

  listazo(const leirasModja& mod, std::uint64_t eszkoz, bool tobbSzal)
      : _mod(mod), _eszkoz(eszkoz), _tobbSzal(tobbSzal) {}

  // Who looks at the entries of a large directory: every thread, in a phase of their own
  // (`nagyokatNez`), or the thread that lists it.
  enum class nagyot { megosztva, egyedul };

  // Whether `e`, an entry of a directory listed, is a directory whose entries are to be read.
  bool olvasando(const rendszer::konyvtarElem& e) const {
    return e.konyvtar && (!_mod.egyFajlrendszer || e.eszkoz == _eszkoz);
  }

  // Opens `w` and reads its names, leaving out those excluded; then looks at them and finishes it,
  // unless it is large and `kie` leaves its entries to every thread.
  void listaz(munka& w, nagyot kie) const {
    mappa& m = *w.m;
    w.fd = m.fd >= 0 ? m.fd : nyit(m);
    if (w.fd < 0) {
      w.hiba = errno;
      w.ujra = rendszer::elfogytakALeirok(w.hiba);
      return;
    }
    w.hiba = rendszer::konyvtaratOlvas(w.fd, _mod.egyFajlrendszer, w.elemek);
    if (w.hiba != 0) w.elemek.clear();
    if (!_mod.kihagyott.empty()) {
      std::erase_if(w.elemek, [&](const rendszer::konyvtarElem& e) {
        return std::any_of(_mod.kihagyott.begin(), _mod.kihagyott.end(),
                           [&](const std::string& p) { return minta::illeszkedik(p, e.nev); });
      });
    }
    w.nezve.assign(w.elemek.size(), 0);
    w.nagy = kie == nagyot::megosztva && _tobbSzal &&
             static_cast<std::size_t>(std::count_if(w.elemek.begin(), w.elemek.end(),
                                                    [](const auto& e) { return e.nezendo; })) >
                 nagyKonyvtar;
    if (w.nagy) return;
    nez({&w, 0, w.elemek.size()});
    befejez(w);
  }

  static void nez(const resz& r) {
    for (std::size_t i = r.tol; i < r.ig; ++i) {
      rendszer::konyvtarElem& e = r.w->elemek[i];
      if (e.nezendo) r.w->nezve[i] = rendszer::elemetNez(r.w->fd, e);
    }
  }

  // Leaves out what vanished before it was looked at (any other failure ends the reading), sorts
  // the entries, makes its subdirectories pending, and keeps the descriptor open where they are to
  // be opened from it.
  void befejez(munka& w) const {
    std::size_t j = 0;
    for (std::size_t i = 0; i < w.elemek.size() && w.hiba == 0; ++i) {
      if (w.nezve[i] == ENOENT) {
        w.eltuntek.push_back(std::move(w.elemek[i].nev));
      } else if (w.nezve[i] != 0) {
        w.hiba = w.nezve[i];
      } else {
        if (i != j) w.elemek[j] = std::move(w.elemek[i]);
        ++j;
      }
    }
    w.elemek.resize(w.hiba != 0 ? 0 : j);
    w.nezve = {};
    std::sort(w.elemek.begin(), w.elemek.end(),
              [](const auto& a, const auto& b) { return a.nev < b.nev; });
    for (const rendszer::konyvtarElem& e : w.elemek) {
      if (!e.konyvtar) continue;
      munka& f = w.gyerekek.emplace_back(nullptr, e.nev);
      if (olvasando(e)) {
        f.m = std::make_shared<mappa>(mappa{w.m, e.nev});
        ++w.m->varoGyerekek;
      }
    }
    if (w.m->fd >= 0) {
      w.fd = -1;  // the root's own, which it keeps
    } else if (w.m->varoGyerekek == 0) {
      rendszer::konyvtaratBezar(std::exchange(w.fd, -1));
    }
  }

 private:
  // Opens `m` from its parent's descriptor, or name by name from the nearest ancestor that holds
  // one. Returns -1 with the reason in errno.
  static int nyit(const mappa& m) {
    std::vector<const mappa*> lefele = {&m};
    while (lefele.back()->szulo->fd < 0) lefele.push_back(lefele.back()->szulo.get());
    int fd = lefele.back()->szulo->fd;
    for (auto it = lefele.rbegin(); it != lefele.rend(); ++it) {
      const int kovetkezo = rendszer::konyvtaratNyit(fd, (*it)->nev.c_str());
      if (it != lefele.rbegin()) {
        const int hiba = errno;
        rendszer::konyvtaratBezar(fd);
        errno = hiba;
      }
      if (kovetkezo < 0) return -1;
      fd = kovetkezo;
    }
    return fd;
  }

  const leirasModja& _mod;
  const std::uint64_t _eszkoz;
  const bool _tobbSzal;
};

// The directories listed that keep their descriptor, at most a fixed number of them, and the
// descriptors given back, which stay open until `bezar` closes them: the calling thread, closing
// them one after another between batches, would hold up every thread.
class tartok {
 public:
  explicit tartok(std::size_t legfeljebb) : _legfeljebb(legfeljebb) {}
  ~tartok() { bezar(0, _bezarandok.size()); }
  tartok(const tartok&) = delete;
  tartok& operator=(const tartok&) = delete;

  // Descriptors open for it.
  std::size_t size() const { return _mappak.size() + _bezarandok.size(); }

  // `m`, listed, keeps `fd` where there is room, or else gives it back.
  void tart(mappa& m, int fd) {
    if (_mappak.size() < _legfeljebb) {
      m.fd = fd;
      _mappak.insert(&m);
    } else {
      _bezarandok.push_back(fd);
    }
  }
  void elenged(mappa& m) {
    if (_mappak.erase(&m) == 0) return;
    _bezarandok.push_back(std::exchange(m.fd, -1));
  }
  void mindetElenged() {
    for (mappa* m : _mappak) _bezarandok.push_back(std::exchange(m->fd, -1));
    _mappak.clear();
    bezar(0, _bezarandok.size());
    lezart();
  }

  // The descriptors given back, to be closed from `bezar(tol, ig)` on any thread, where the
  // ranges do not overlap, and then forgotten by `lezart()`.
  std::size_t bezarando() const { return _bezarandok.size(); }
  void bezar(std::size_t tol, std::size_t ig) {
    for (std::size_t i = tol; i < ig; ++i) {
      if (_bezarandok[i] >= 0) rendszer::konyvtaratBezar(std::exchange(_bezarandok[i], -1));
    }
  }
  void lezart() { _bezarandok.clear(); }

 private:
  const std::size_t _legfeljebb;
  std::unordered_set<mappa*> _mappak;
  std::vector<int> _bezarandok;
};

// Writes the description, section by section in order, and says on standard error what it could
// not read or hold.
class leirasIro {
 public:
  leirasIro(std::string gyoker, const leirasModja& mod, kimenet& ki)
      : _gyokerUt(std::move(gyoker)), _mod(mod), _ki(ki) {}

  // Writes the sections of `kesz`, a batch listed, and lets go of what they held: here, on the
  // thread that writes, rather than on the calling thread between batches.
  void szakaszok(std::vector<munka>& kesz) {
    for (munka& w : kesz) {
      if (!_elso) {
        _ki.ir("# ");
        irhatoan(_ki, w.nev, fehernel(w.nev));
        _ki.sorvege();
      }
      _elso = false;
      if (w.m == nullptr) continue;
      const mappa* const akt = w.m.get();
      ++_konyvtarak;
      _bejegyzesek += w.elemek.size();
      for (const std::string& nev : w.eltuntek) {
        figyelmeztet(ut(akt, nev), "vanished while it was read");
      }
      if (w.hiba != 0) hibas(ut(akt, {}), w.hiba);
      for (const rendszer::konyvtarElem& e : w.elemek) {
        const bool ismetelt = !e.konyvtar && _mod.linkekEgyszer && e.linkek > 1 &&
                              !_linkelt.insert({e.eszkoz, e.inode}).second;
        rekord(e.konyvtar ? 'D' : 'F', akt, e.nev, ismetelt ? 0 : e.meret);
      }
      w = munka{nullptr, {}};
    }
    _ki.bejarasHaladas(_konyvtarak, _bejegyzesek);
  }

  // What could not be read at `ut`: said whatever `--quiet` asks, and the walk's status is 1.
  void hibas(const std::string& ut, int hiba) {
    uzen(ut, std::strerror(hiba));
    _allapot = 1;
  }

  int allapot() const { return _allapot; }

 private:
  // The path of `nev` in `m`, for messages.
  std::string ut(const mappa* m, std::string_view nev) const {
    std::vector<const mappa*> lanc;
    for (; m->szulo != nullptr; m = m->szulo.get()) lanc.push_back(m);
    std::string s = _gyokerUt;
    const auto hozza = [&s](std::string_view resz) {
      if (s.empty() || s.back() != '/') s += '/';
      s += resz;
    };
    for (auto it = lanc.rbegin(); it != lanc.rend(); ++it) hozza((*it)->nev);
    if (!nev.empty()) hozza(nev);
    return s;
  }

  // A warning, which `--quiet` silences; the description goes on as if nothing were wrong.
  void figyelmeztet(const std::string& ut, std::string_view mi) {
    if (!_mod.csendes) uzen(ut, mi);
  }

  // Writes the record of the entry `nev` of `hol`: its name made fit for the format, and for a
  // file its size.
  void rekord(char tip, const mappa* hol, const std::string& nev, std::uint64_t meret = 0) {
    // Said with the name as the system gives it.
    if (meret > UINT32_MAX && _ki.meretek() == szelesseg::bit32) {
      figyelmeztet(ut(hol, nev), "size " + std::to_string(meret) +
                                     " written modulo 2^32 (--wide writes it whole)");
    }
    // Said before the record is begun, which it would split on a terminal.
    const bool feherrel = fehernel(nev);
    if (feherrel) figyelmeztet(ut(hol, nev), "name written with '?' for whitespace");
    const char eleje[2] = {tip, ' '};
    _ki.ir({eleje, 2});
    irhatoan(_ki, nev, feherrel);
    if (tip == 'F') {
      char* p = _ki.ujSor(1 + kimenet::meretHossz);
      *p++ = ' ';
      _ki.lezar(_ki.meret(p, meret));
    } else {
      _ki.sorvege();
    }
  }

  void uzen(const std::string& ut, std::string_view mi) {
    _ki.hiba("fajlrendszer: " + idezes::uzenetbe(ut) + ": " + std::string(mi) + "\n");
  }

  std::string _gyokerUt;
  const leirasModja& _mod;
  kimenet& _ki;
  int _allapot = 0;
  bool _elso = true;  // the root's entries come first, with no record before them
  // Files with several names met so far, where only the first name counts.
  std::set<std::pair<std::uint64_t, std::uint64_t>> _linkelt;
  std::uint64_t _konyvtarak = 0, _bejegyzesek = 0;
};

// Directories listed at a time: enough for every thread to take many, few enough that their
// entries are a small part of a large tree, and that those open at once leave descriptors to
// spare.
constexpr std::size_t adagMeret = 1024;
// Descriptors closed by one thread at a time.
constexpr std::size_t zarasMeret = 256;

// The threads: one for each processor the process may run on, up to a number at which the
// system's own locks, not the processors, set the pace; and fewer where descriptors are scarce, so
// that each may open a directory and the one it is opened from.
unsigned szalakSzama(std::size_t leirok) {
  constexpr unsigned legfeljebb = 32;
  const std::size_t szabad = leirok > 16 ? (leirok - 16) / 4 : 0;
  return static_cast<unsigned>(std::max<std::size_t>(
      1, std::min<std::size_t>({rendszer::processzorok(), legfeljebb, szabad})));
}

// Has the entries of the large directories of `adag` looked at by every thread, the shares of
// several such directories in turn, so that the threads do not all contend for one directory in
// the system; then finishes them.
void nagyokatNez(munkasok& dolgozok, const listazo& lista, std::vector<munka>& adag) {
  std::vector<munka*> nagyok;
  for (munka& w : adag) {
    if (w.nagy) nagyok.push_back(&w);
  }
  if (nagyok.empty()) return;
  std::vector<resz> reszek;
  for (std::size_t tol = 0, maradt = nagyok.size(); maradt > 0; tol += listazo::reszMeret) {
    maradt = 0;
    for (munka* w : nagyok) {
      if (tol >= w->elemek.size()) continue;
      reszek.push_back({w, tol, std::min(w->elemek.size(), tol + listazo::reszMeret)});
      ++maradt;
    }
  }
  dolgozok.futtat(reszek.size(), [&](std::size_t i, unsigned) { listazo::nez(reszek[i]); });
  dolgozok.futtat(nagyok.size(), [&](std::size_t i, unsigned) { lista.befejez(*nagyok[i]); });
}

// Lists again, on this thread, each directory of `adag` for which the system had no descriptor to
// give, once every descriptor kept has been given back, also those of the batch: their
// directories' subdirectories are then opened from further up.
void ujraListaz(const listazo& lista, tartok& tartott, std::vector<munka>& adag) {
  for (munka& w : adag) {
    if (!w.ujra) continue;
    tartott.mindetElenged();
    for (munka& v : adag) {
      if (v.fd >= 0) rendszer::konyvtaratBezar(std::exchange(v.fd, -1));
    }
    w = munka{std::move(w.m), std::move(w.nev)};
    lista.listaz(w, listazo::nagyot::egyedul);
  }
}

// After `adag` is listed: its directories keep their descriptors for their subdirectories, which
// are queued in order, and give back those of their parents, which wait for no more of them.
void sorbaAllit(std::vector<munka>& adag, tartok& tartott, std::deque<munka>& varo) {
  for (munka& w : adag) {
    if (w.m == nullptr) continue;
    if (w.fd >= 0) tartott.tart(*w.m, std::exchange(w.fd, -1));
    if (mappa* const szulo = w.m->szulo.get(); szulo != nullptr && --szulo->varoGyerekek == 0) {
      tartott.elenged(*szulo);
    }
    for (munka& f : w.gyerekek) varo.push_back(std::move(f));
    w.gyerekek = {};
  }
}

}  // namespace

int leir(const std::string& utvonal, const leirasModja& mod, kimenet& ki) {
  leirasIro iro(utvonal, mod, ki);
  const int gyokerFd = rendszer::konyvtaratNyit(rendszer::nincsSzulo, utvonal.c_str());
  if (gyokerFd < 0) {
    iro.hibas(utvonal, errno);
    return 1;
  }
  auto gyoker = std::make_shared<mappa>();
  gyoker->fd = gyokerFd;
  const std::size_t leirok = rendszer::nyithatoLeirok();
  rendszer::leirokatElore(gyokerFd, leirok);
  const unsigned szalak = szalakSzama(leirok);
  // Descriptors for the walk: all but the standard streams, the root, one for each thread while it
  // opens a directory name by name, and a few to spare. At most half of them are kept by
  // directories listed; the rest are for the batch being listed, whose directories with
  // subdirectories stay open until the batch's end.
  const std::size_t foglalt = 3 + 1 + szalak + 4;
  const std::size_t keret = leirok > foglalt ? leirok - foglalt : 0;
  tartok tartott(keret / 2);
  munkasok dolgozok(szalak);
  const listazo lista(mod, rendszer::konyvtarEszkoze(gyokerFd), dolgozok.szalak() > 1);
  ki.haladasIndul(0);

  std::deque<munka> varo;
  varo.emplace_back(gyoker, std::string());
  std::vector<munka> adag, irando;  // the batch to list, and the one listed before it
  while ((!varo.empty() || !irando.empty()) && ki.rendben()) {
    adag.clear();
    const std::size_t adagban =
        std::clamp<std::size_t>(keret > tartott.size() ? keret - tartott.size() : 0, 1, adagMeret);
    while (!varo.empty() && adag.size() < adagban) {
      adag.push_back(std::move(varo.front()));
      varo.pop_front();
    }
    // Item 0 writes the batch before, where there is one; the next list this batch; the last close
    // the descriptors given back, a share each.
    const std::size_t iras = irando.empty() ? 0 : 1;
    const std::size_t zarasok = (tartott.bezarando() + zarasMeret - 1) / zarasMeret;
    dolgozok.futtat(iras + adag.size() + zarasok, [&](std::size_t i, unsigned) {
      if (i < iras) return iro.szakaszok(irando);
      if (i < iras + adag.size()) {
        if (adag[i - iras].m != nullptr) lista.listaz(adag[i - iras], listazo::nagyot::megosztva);
        return;
      }
      const std::size_t tol = (i - iras - adag.size()) * zarasMeret;
      tartott.bezar(tol, std::min(tol + zarasMeret, tartott.bezarando()));
    });
    tartott.lezart();
    irando.clear();
    nagyokatNez(dolgozok, lista, adag);
    ujraListaz(lista, tartott, adag);
    sorbaAllit(adag, tartott, varo);
    std::swap(adag, irando);
  }
  return iro.allapot();
}
