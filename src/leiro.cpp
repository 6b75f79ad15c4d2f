// The describer; see leiro.h.
//
// The walk keeps a queue of the directories whose `D` record has been written and whose section
// has not. Each remembers its name and its parent, so that it is opened by its name from its
// parent's descriptor: no path the system is given is longer than a name, however deep the tree.
// The directories used last are kept open, a fixed number of them: in breadth-first order the
// next directory's parent is mostly one of them, or the sibling of one. Memory is bounded by the
// directories pending and their ancestors, descriptors by a constant.
#include "leiro.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "bitek.h"
#include "idezes.h"
#include "kimenet.h"
#include "rendszer.h"

namespace {

// A directory pending or the ancestor of one.
struct mappa {
  std::shared_ptr<mappa> szulo;  // none for the root
  std::string nev;               // as the system names it

  // Releases the ancestors that no other directory needs one after another: released from each
  // other's destructors, a chain of them would take the stack as deep as the tree.
  ~mappa() {
    for (std::shared_ptr<mappa> p = std::move(szulo); p != nullptr && p.use_count() == 1;) {
      p = std::move(p->szulo);
    }
  }
};

// Directories kept open, the one used least recently replaced first. The root stays open for the
// whole walk.
class nyitottak {
 public:
  nyitottak(std::shared_ptr<mappa> gyoker, int fd) : _gyoker(std::move(gyoker)), _fd(fd) {}
  nyitottak(const nyitottak&) = delete;
  nyitottak& operator=(const nyitottak&) = delete;
  ~nyitottak() {
    for (auto& h : _helyek) {
      if (h.m) rendszer::konyvtaratBezar(h.fd);
    }
    rendszer::konyvtaratBezar(_fd);
  }

  // The descriptor of `m`, opened from the nearest ancestor that is open; -1 with the reason in
  // errno when it cannot be opened.
  int nyit(const std::shared_ptr<mappa>& m) {
    std::vector<const std::shared_ptr<mappa>*> lefele;
    int fd = -1;
    for (const std::shared_ptr<mappa>* itt = &m;; itt = &(*itt)->szulo) {
      fd = keres(itt->get());
      if (fd >= 0) break;
      lefele.push_back(itt);
    }
    for (auto it = lefele.rbegin(); it != lefele.rend(); ++it) {
      fd = rendszer::konyvtaratNyit(fd, (**it)->nev.c_str());
      if (fd < 0) return -1;
      megjegyez(**it, fd);
    }
    return fd;
  }

 private:
  struct hely {
    std::shared_ptr<mappa> m;
    int fd = -1;
    std::uint64_t hasznalva = 0;
  };

  int keres(const mappa* m) {
    if (m == _gyoker.get()) return _fd;
    for (hely& h : _helyek) {
      if (h.m.get() == m) {
        h.hasznalva = ++_ora;
        return h.fd;
      }
    }
    return -1;
  }
  void megjegyez(const std::shared_ptr<mappa>& m, int fd) {
    hely& h = *std::min_element(_helyek.begin(), _helyek.end(), [](const hely& a, const hely& b) {
      return a.hasznalva < b.hasznalva;
    });
    if (h.m) rendszer::konyvtaratBezar(h.fd);
    h = {m, fd, ++_ora};
  }

  std::shared_ptr<mappa> _gyoker;
  int _fd;
  std::array<hely, 32> _helyek;
  std::uint64_t _ora = 0;
};

// A directory whose section is still to be written: its node, or none where its entries are not
// read (it lies on another file system).
struct fuggo {
  std::shared_ptr<mappa> m;
  std::string irtNev;  // its name as written in its `D` record
};

class rekordIro {
 public:
  rekordIro(std::string gyoker, bool csendes, kimenet& ki)
      : _gyokerUt(std::move(gyoker)), _csendes(csendes), _ki(ki) {}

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
    if (!_csendes) uzen(ut, mi);
  }
  void hibas(const std::string& ut, int hiba) {
    uzen(ut, std::strerror(hiba));
    _allapot = 1;
  }

  // Writes the record of the entry `irt` of `hol`: its name made fit for the format, which it
  // returns, and for a file its size. Takes the name by value, so that a file's is moved in.
  std::string rekord(char tip, const mappa* hol, std::string irt, std::uint64_t meret = 0) {
    // Said with the name as the system gives it.
    if (meret > UINT32_MAX) {
      figyelmeztet(ut(hol, irt), "size " + std::to_string(meret) + " written modulo 2^32");
    }
    if (std::any_of(irt.begin(), irt.end(), feher)) {
      figyelmeztet(ut(hol, irt), "name written with '?' for whitespace");
      std::replace_if(irt.begin(), irt.end(), feher, '?');
    }
    const char eleje[2] = {tip, ' '};
    _ki.ir({eleje, 2});
    _ki.nev(irt);
    if (tip == 'F') {
      char* p = _ki.ujSor(1 + kimenet::szamHossz);
      *p++ = ' ';
      _ki.lezar(kimenet::elojelNelkul(p, static_cast<std::uint32_t>(meret)));
    } else {
      _ki.sorvege();
    }
    return irt;
  }

  int allapot() const { return _allapot; }

 private:
  void uzen(const std::string& ut, std::string_view mi) {
    _ki.hiba("fajlrendszer: " + idezes::uzenetbe(ut) + ": " + std::string(mi) + "\n");
  }

  static bool feher(char c) { return bitek::feher(static_cast<unsigned char>(c)); }

  std::string _gyokerUt;
  bool _csendes;
  kimenet& _ki;
  int _allapot = 0;
};

}  // namespace

int leir(const std::string& utvonal, const leirasModja& mod, kimenet& ki) {
  const bool egyFajlrendszer = mod.egyFajlrendszer;
  rekordIro iro(utvonal, mod.csendes, ki);
  const int gyokerFd = rendszer::konyvtaratNyit(rendszer::nincsSzulo, utvonal.c_str());
  if (gyokerFd < 0) {
    iro.hibas(utvonal, errno);
    return 1;
  }
  const std::uint64_t eszkoz = rendszer::konyvtarEszkoze(gyokerFd);
  auto gyoker = std::make_shared<mappa>();
  nyitottak nyitva(gyoker, gyokerFd);
  std::deque<fuggo> varo;
  std::vector<rendszer::konyvtarElem> elemek;
  std::vector<std::string> eltuntek;
  // The root's entries come first, with no record before them.
  std::shared_ptr<mappa> akt = gyoker;
  for (;;) {
    if (akt != nullptr) {
      elemek.clear();
      eltuntek.clear();
      const int fd = nyitva.nyit(akt);
      const int hiba =
          fd < 0 ? errno : rendszer::konyvtaratOlvas(fd, egyFajlrendszer, elemek, eltuntek);
      for (const std::string& nev : eltuntek)
        iro.figyelmeztet(iro.ut(akt.get(), nev), "vanished while it was read");
      if (hiba != 0) {
        iro.hibas(iro.ut(akt.get(), {}), hiba);
        elemek.clear();
      }
      std::sort(elemek.begin(), elemek.end(),
                [](const auto& a, const auto& b) { return a.nev < b.nev; });
      for (rendszer::konyvtarElem& e : elemek) {
        if (!e.konyvtar) {
          iro.rekord('F', akt.get(), std::move(e.nev), e.meret);
          continue;
        }
        fuggo f{nullptr, iro.rekord('D', akt.get(), e.nev)};
        if (!egyFajlrendszer || e.eszkoz == eszkoz) {
          f.m = std::make_shared<mappa>(mappa{akt, std::move(e.nev)});
        }
        varo.push_back(std::move(f));
      }
    }
    // Once the output cannot be written, nothing more of the walk can reach it.
    if (varo.empty() || !ki.rendben()) break;
    fuggo f = std::move(varo.front());
    varo.pop_front();
    ki.ir("# ");
    ki.nev(f.irtNev);
    ki.sorvege();
    akt = std::move(f.m);
  }
  return iro.allapot();
}
