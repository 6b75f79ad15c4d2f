// The directory reports and the file system's loader; see class.h.
#include "class.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <utility>

#include "leiras.h"

static_assert(alignof(file) <= arena::igazitas && alignof(directory) <= arena::igazitas);

// A directory's entries lie mostly one after another in the arena, but each is reached through the
// link in the one before it, which keeps the processor from running ahead of a loop over them: the
// loops ask for the memory `tav` bytes from the entry themselves.
template <std::ptrdiff_t tav>
static void kerd(const bejegyzes* b) {
  __builtin_prefetch(reinterpret_cast<const char*>(b) + tav);
}
// A loop over one directory's entries reads them in one run. Over a root of ten million files,
// four kilobytes ahead took the listing and the statistics from 0.145 s to 0.136 s.
static void egyben(const bejegyzes* b) { kerd<4096>(b); }
// The total-size walk leaves a directory's entries after a few hundred bytes on average and goes
// elsewhere. On a ten-million-entry tree, a kilobyte ahead takes it from about 0.08 s to 0.05 s;
// a quarter of that gains less, and four made it 0.081 s instead of 0.069 s.
static void bejarva(const bejegyzes* b) { kerd<1024>(b); }
// On the way back up a deep path, the walk meets directories that lie before one another.
static void hatra(const bejegyzes* b) { kerd<-1024>(b); }

std::int32_t directory::getMeret(kimenet& ki) const {
  std::uint32_t s = 0, cf = 0, cd = 0;
  for (const bejegyzes* b = elso(); b != nullptr; b = utana(b)) {
    egyben(b);
    if (b->konyvtar()) {
      ++cd;
    } else {
      s += static_cast<std::uint32_t>(static_cast<const file*>(b)->getMeret(ki));
      ++cf;
    }
  }
  ki.ir("Konyvtar neve:");
  ki.ir(nev());
  ki.sorvege();
  ki.ir("Alkonyvtarak szama: ");
  ki.szam(static_cast<std::int32_t>(cd));
  ki.sorvege();
  ki.ir("Fajlok szama: ");
  ki.szam(static_cast<std::int32_t>(cf));
  ki.ir(" osszmeretuk: ");
  ki.szam(static_cast<std::int32_t>(s));
  ki.sorvege();
  return static_cast<std::int32_t>(s);
}

// An entry's name is stored right before the entry, so as many bytes as the smallest entry takes
// can always be read from the name's start. A line that holds a name reserves that much room for
// it.
constexpr std::size_t nevHelye(std::string_view nev) { return std::max(nev.size(), sizeof(file)); }

// Copies `nev`, the name of an entry, to `p` and returns the end of the copy. What lands past its
// end is overwritten by the rest of the line.
static char* nevetIr(char* p, std::string_view nev) {
  nevetMasol<sizeof(file)>(p, nev.data(), nev.size(), true);
  return p + nev.size();
}

// The trace line of a directory, put together in the output buffer at once: the walk writes one
// for every directory of the tree.
static void nyomvonal(kimenet& ki, std::string_view nev, std::uint32_t osszeg) {
  constexpr std::string_view eleje = "\n*****TESZT: ", kozepe = " konyvtar total merete=";
  char* p = ki.hely(eleje.size() + nevHelye(nev) + kozepe.size() + 10 + 1);
  p = std::copy(eleje.begin(), eleje.end(), p);
  p = nevetIr(p, nev);
  p = std::copy(kozepe.begin(), kozepe.end(), p);
  ki.lezar(kimenet::tizes(p, osszeg));
}

// The total-size walk goes down the tree and back up without a stack of its own, which a chain of
// ten million directories would make ten million levels deep. The way back up is kept in the
// directories on the path from where the walk started to where it stands: while the walk is inside
// a directory, the directory's `_utolso` names its parent instead of its last entry, its
// `_elsoTav` holds the parent's sum so far instead of where its first entry stands, and its last
// entry is marked by the lowest bit of that entry's link to the first, a bit that is 0 in the
// address of any entry. Leaving a directory puts back what was borrowed; so does an exception,
// from wherever the walk stands.
class directory::bejaras {
 public:
  // Starts the walk at `d`, which holds at least one entry.
  explicit bejaras(directory* d) : _d(d), _b(belep(d, nullptr, 0)) {}
  bejaras(const bejaras&) = delete;
  bejaras& operator=(const bejaras&) = delete;
  ~bejaras() {
    while (_d != nullptr) {
      bejegyzes* utolso = _b;
      while (!utolsoE(utolso)) utolso = kovetkezo(utolso);
      _b = _d;
      _d = kilep(_d, utolso).first;
    }
  }

  // Post order: a directory's trace line follows those of everything below it, and siblings come
  // in order. Returns the total of the directory the walk started at.
  std::uint32_t vegig(kimenet& ki) {
    std::uint32_t s = 0;  // the sum so far of `_d`, the directory the walk is in
    for (;;) {
      bejarva(_b);
      if (!_b->konyvtar()) {
        s += static_cast<std::uint32_t>(static_cast<const file*>(_b)->getTotalSize(ki));
      } else if (auto* al = static_cast<directory*>(_b); al->_utolso != nullptr) {
        _b = belep(al, _d, s);
        _d = al;
        s = 0;
        continue;
      } else {
        nyomvonal(ki, al->nev(), 0);
      }
      // `_b` is done: the walk goes on after it, leaving every directory that it ends.
      while (utolsoE(_b)) {
        hatra(_d);
        nyomvonal(ki, _d->nev(), s);
        const auto [szulo, szuloOsszege] = kilep(_d, _b);
        if (szulo == nullptr) {
          _d = nullptr;
          return s;
        }
        _b = _d;
        _d = szulo;
        s += szuloOsszege;
      }
      _b = kovetkezo(_b);
    }
  }

 private:
  static constexpr std::intptr_t jel = 1;
  static bool utolsoE(const bejegyzes* b) { return (cim(b->_kov) & jel) != 0; }
  // The entry after `b` in its directory's ring, whether `b` is marked or not.
  static bejegyzes* kovetkezo(const bejegyzes* b) {
    return reinterpret_cast<bejegyzes*>(cim(b->_kov) & ~jel);
  }

  // Goes into `d` from `szulo`, whose sum so far is `s`; returns the first entry of `d`. The first
  // entry is found from `_elsoTav` and the last is only written to, so that neither waits for the
  // other.
  static bejegyzes* belep(directory* d, directory* szulo, std::uint32_t s) {
    auto* elso = const_cast<bejegyzes*>(d->elso());
    d->_utolso->_kov = reinterpret_cast<bejegyzes*>(cim(elso) | jel);
    d->_utolso = szulo;
    d->_elsoTav = static_cast<std::int32_t>(s);
    return elso;
  }
  // Leaves `d` at its last entry; returns its parent and the parent's sum so far.
  static std::pair<directory*, std::uint32_t> kilep(directory* d, bejegyzes* utolso) {
    const std::pair<directory*, std::uint32_t> vissza{static_cast<directory*>(d->_utolso),
                                                      static_cast<std::uint32_t>(d->_elsoTav)};
    utolso->_kov = kovetkezo(utolso);
    d->_utolso = utolso;
    d->_elsoTav = d->tavolsag(utolso->_kov);
    return vissza;
  }

  directory* _d;  // the directory the walk is in; null once it has left the first one
  bejegyzes* _b;  // the entry of `_d` being visited
};

// The walk changes links of the tree while it runs and puts them back before it returns: the tree
// is never a const object, only seen through a const view here.
std::int32_t directory::getTotalSize(kimenet& ki) const {
  if (_utolso == nullptr) {
    nyomvonal(ki, nev(), 0);
    return 0;
  }
  bejaras b(const_cast<directory*>(this));
  return static_cast<std::int32_t>(b.vegig(ki));
}

void directory::listaz(kimenet& ki) const {
  ki.ir("Directory neve: ");
  ki.ir(nev());
  ki.ir("\nTartalma:\n");
  for (const bejegyzes* b = elso(); b != nullptr; b = utana(b)) {
    egyben(b);
    const bool konyvtar = b->konyvtar();
    const std::int32_t meret = konyvtar ? 0 : static_cast<const file*>(b)->getMeret(ki);
    // Each line is put together in the output buffer at once: a root may hold millions of entries.
    const std::string_view n = b->nev();
    char* p = ki.hely(2 + nevHelye(n) + 1 + 11 + 1);
    *p++ = konyvtar ? 'D' : 'F';
    *p++ = ' ';
    p = nevetIr(p, n);
    if (!konyvtar) {
      *p++ = '\t';
      p = kimenet::tizes(p, meret);
    }
    ki.lezar(p);
  }
}

fajlrendszer::fajlrendszer(kimenet& ki) : _ki(ki), _fo(ujKonyvtar("\\")), _akt(_fo) {}

directory* fajlrendszer::ujKonyvtar(std::string_view nev, std::size_t olvashato) {
  return new (_tar.nevvel(nev, sizeof(directory), olvashato)) directory(nev);
}

file* fajlrendszer::ujFajl(std::string_view nev, std::uint32_t meret, std::size_t olvashato) {
  return new (_tar.nevvel(nev, sizeof(file), olvashato)) file(nev, meret);
}

std::int32_t fajlrendszer::getTotalSize() const { return _fo->getTotalSize(_ki); }

std::int32_t fajlrendszer::getAktSize() const {
  const bejegyzes& akt = *_akt;
  return akt.getMeret(_ki);
}

void fajlrendszer::listazAkt() const { _akt->listaz(_ki); }

// The reading thread, when it is ahead, faults in the memory that the next entries will take.
std::function<bool()> fajlrendszer::elotolto() {
  return [this] { return _tar.elotolt(1 << 20); };
}

bool fajlrendszer::elsoBetoltes() {
  if (!_ures) return false;
  _ures = false;
  return true;
}

betoltes fajlrendszer::betolt(std::string_view adat, std::size_t koteg) {
  if (!elsoBetoltes()) return {betoltes::marFeltoltve};
  rekordfolyam rekordok(leiras(adat), koteg, elotolto());
  return beolvas(rekordok);
}

betoltes fajlrendszer::betolt(int fd, std::size_t blokk, std::size_t koteg) {
  if (!elsoBetoltes()) return {betoltes::marFeltoltve};
  rekordfolyam rekordok(leiras(fd, blokk), koteg, elotolto());
  return beolvas(rekordok);
}

void fajlrendszer::feltolt(const std::string& fname) {
  if (!elsoBetoltes()) {
    _ki.hiba("A falrendszer mar fel van toltve, nem irhato felul!\n");
    return;
  }
  // A name with a NUL byte in it names no file; the system would see only its first part.
  const int fd =
      fname.find('\0') == std::string::npos ? ::open(fname.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  betoltes eredmeny{betoltes::olvasasiHiba};
  if (fd >= 0) {
    // The stream outlives the handler, which ends the process: leaving the stream's scope would
    // wait for its reading thread, which may be blocked on a pipe that never ends.
    std::optional<rekordfolyam> rekordok;
    try {
      rekordok.emplace(leiras(fd, 256 << 10), rekordfolyam::alapKoteg, elotolto());
      eredmeny = beolvas(*rekordok);
    } catch (const std::bad_alloc&) {
      _ki.hiba(nincsMemoria);
      _ki.kilep(1);
    }
    ::close(fd);
  }
  switch (eredmeny.vege) {
    case betoltes::teljes:
    case betoltes::marFeltoltve:
      return;
    case betoltes::hibasMeret:
    case betoltes::csonka: {
      std::string uzenet = "Hibas bejegyzes a(z) " + fname + " fajl " +
                           std::to_string(eredmeny.sor) + ". soraban, a beolvasas itt megallt\n";
      _ki.hiba(uzenet);
      return;
    }
    case betoltes::olvasasiHiba:
      _ki.ir("Problema van ");
      _ki.ir(fname);
      _ki.ir(" fajllal\n");
      _ki.kilep(1);
  }
}

// The records, in file order: "D name" adds a directory to the cursor directory and queues it,
// "F name size" adds a file, "# name" moves the cursor to the next queued directory. A record that
// could not be read whole still takes effect, and the load ends with it.
betoltes fajlrendszer::beolvas(rekordfolyam& be) {
  // How many sections ahead a directory is asked for; see below. On a ten-million-entry tree the
  // load took 0.23 to 0.24 s instead of 0.26 to 0.29 s, and any distance from 2 to 15 did as well.
  constexpr std::size_t elorebb = 4;
  std::deque<directory*> varo;
  directory* akt = _fo;
  rekord r;
  while (be.kovetkezo(r)) {
    switch (r.tip) {
      case 'D': {
        directory* d = ujKonyvtar(r.nev, r.olvashato);
        varo.push_back(d);
        akt->hozzaad(d);
        break;
      }
      case 'F':
        akt->hozzaad(ujFajl(r.nev, r.meret, r.olvashato));
        break;
      default:
        if (!varo.empty()) {
          akt = varo.front();
          varo.pop_front();
          // A directory is filled a whole level of the tree after it was placed, long after its
          // memory has left the cache: the one a few sections ahead is asked for now, so that
          // adding its first entry does not wait for it.
          if (varo.size() > elorebb) __builtin_prefetch(&varo[elorebb]->_utolso, 1);
        }
        break;
    }
  }
  return be.eredmeny();
}
