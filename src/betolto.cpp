// The loader; see betolto.h.
#include "betolto.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <string>

#include "class.h"
#include "idezes.h"
#include "rendszer.h"

namespace {

// Asks for the memory that adding the first entry of `d` writes: its fields, after its name.
void elokeres(const directory* d) {
  const auto* p = reinterpret_cast<const char*>(d);
  __builtin_prefetch(p, 1);
  __builtin_prefetch(p + 64, 1);
}

// Builds the tree from the records of `be` into `fs`.
betoltesVege beolvas(fajlrendszer& fs, rekordfolyam& be) {
  // A directory is filled a whole level of the tree after it was created, long after its memory
  // has left the cache, so the one a few sections ahead is asked for early.
  constexpr std::size_t elorebb = 4;
  std::deque<directory*> varo;
  directory* akt = &fs.fo();
  rekord r;
  while (be.kovetkezo(r)) {
    switch (r.tip) {
      case 'D':
        varo.push_back(fs.ujKonyvtar(*akt, tagasNev{r.nev}));
        break;
      case 'F':
        fs.ujFajl(*akt, tagasNev{r.nev}, r.meret);
        break;
      default:
        if (!varo.empty()) {
          akt = varo.front();
          varo.pop_front();
          if (varo.size() > elorebb) elokeres(varo[elorebb]);
        }
        break;
    }
  }
  if (be.olvasasiHiba() != 0) return {betoltesVege::olvasasiHiba, 0, be.olvasasiHiba()};
  switch (be.vege()) {
    case lepes::csonka:
      return {betoltesVege::csonka, be.utolsoSor()};
    case lepes::hibasMeret:
      return {betoltesVege::hibasMeret, be.utolsoSor()};
    default:
      return {};
  }
}

// Every load goes through here. Where `ki` is given, the load's progress goes there, and memory
// running out ends the process while the stream still stands: leaving it would wait for its
// reading thread, which may be blocked on a pipe that never ends. Otherwise std::bad_alloc is
// thrown.
betoltesVege betolt(fajlrendszer& fs, olvaso be, std::size_t kotegMeret, kimenet* ki) {
  std::function<void(std::uint64_t)> haladas;
  if (ki != nullptr) haladas = [ki](std::uint64_t olvasott) { ki->haladas(olvasott); };
  rekordfolyam rekordok(std::move(be), kotegMeret, std::move(haladas));
  try {
    return beolvas(fs, rekordok);
  } catch (const std::bad_alloc&) {
    if (ki == nullptr) throw;
    elfogyottAMemoria(*ki);
  }
}

}  // namespace

betoltesVege betolt(fajlrendszer& fs, std::string_view adat, std::size_t kotegMeret) {
  return betolt(fs, olvaso(adat), kotegMeret, nullptr);
}

betoltesVege betolt(fajlrendszer& fs, int fd, std::size_t blokk, std::size_t kotegMeret) {
  return betolt(fs, olvaso(fd, blokk), kotegMeret, nullptr);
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
    eredmeny = betolt(*this, olvaso(fd, olvasasiBlokk), alapKoteg, &_ki);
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
