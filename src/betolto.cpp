// The loader; see betolto.h.
#include "betolto.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <string>

#include "class.h"
#include "rendszer.h"

namespace {

// Asks for the memory that adding the first entry of `d` writes: its fields, after its name.
void kerd(const directory* d) {
  const auto* p = reinterpret_cast<const char*>(d);
  __builtin_prefetch(p, 1);
  __builtin_prefetch(p + 64, 1);
}

// The kernel clears every fresh page on its first touch, which costs about as much as placing the
// entries on it: whichever thread would wait for the other offers to have that done ahead of the
// entries, and the arena does it where that pays on this machine.
std::function<bool()> behozo(fajlrendszer& fs) {
  constexpr std::size_t tavolsag = 1024 * 1024;
  return [&fs] { return fs.behozElore(tavolsag); };
}

// Where a first touch of a page is dear, the arena puts the memory that the load will surely fill
// on huge pages. What the rest of a description of `hossz` bytes will take is forecast at the pace
// of the records taken so far, halved: a forecast too low costs some speed, one too high a huge
// page of memory that nothing uses.
arena::elorejelzes elorejelzo(const rekordfolyam& be, std::uint64_t hossz) {
  return [&be, hossz](std::uint64_t foglalt) -> std::uint64_t {
    const std::uint64_t atvett = be.atvett();
    if (atvett == 0 || atvett >= hossz) return foglalt;
    const double tobb = static_cast<double>(hossz - atvett) * static_cast<double>(foglalt) /
                        static_cast<double>(atvett) / 2;
    return foglalt + static_cast<std::uint64_t>(std::min(tobb, 0x1p62));
  };
}

// Builds the tree from the records of `be` into `fs`.
betoltes beolvas(fajlrendszer& fs, rekordfolyam& be) {
  // A directory is filled a whole level of the tree after it was created, long after its memory
  // has left the cache, so the one a few sections ahead is asked for early.
  constexpr std::size_t elorebb = 4;
  std::deque<directory*> varo;
  directory* akt = &fs.fo();
  rekord r;
  while (be.kovetkezo(r)) {
    switch (r.tip) {
      case 'D': {
        varo.push_back(fs.ujKonyvtar(*akt, tagasNev{r.nev}));
        break;
      }
      case 'F':
        fs.ujFajl(*akt, tagasNev{r.nev}, r.meret);
        break;
      default:
        if (!varo.empty()) {
          akt = varo.front();
          varo.pop_front();
          if (varo.size() > elorebb) kerd(varo[elorebb]);
        }
        break;
    }
  }
  return be.eredmeny();
}

// Every load goes through here. Where `ki` is given, memory running out ends the process while
// the stream still stands: leaving it would wait for its reading thread, which may be blocked on a
// pipe that never ends. Otherwise std::bad_alloc is thrown. `hossz` is the description's length
// where it is known before it is read, otherwise 0.
betoltes betolt(fajlrendszer& fs, olvaso be, std::uint64_t hossz, std::size_t koteg, kimenet* ki) {
  if (!fs.betoltesKezdete()) return {betoltes::marFeltoltve};
  std::function<void(std::uint64_t)> haladas;
  if (ki != nullptr) haladas = [ki](std::uint64_t olvasott) { ki->haladas(olvasott); };
  rekordfolyam rekordok(std::move(be), koteg, behozo(fs), std::move(haladas));
  // The forecast reads the stream: it is taken back before the stream goes.
  struct elorejelzessel {
    fajlrendszer& fs;
    ~elorejelzessel() { fs.elorejelez({}); }
  } e{fs};
  fs.elorejelez(elorejelzo(rekordok, hossz));
  try {
    return beolvas(fs, rekordok);
  } catch (const std::bad_alloc&) {
    if (ki == nullptr) throw;
    elfogyottAMemoria(*ki);
  }
}

}  // namespace

betoltes betolt(fajlrendszer& fs, std::string_view adat, std::size_t koteg) {
  return betolt(fs, olvaso(adat), adat.size(), koteg, nullptr);
}

betoltes betolt(fajlrendszer& fs, int fd, std::size_t blokk, std::size_t koteg) {
  return betolt(fs, olvaso(fd, blokk), rendszer::fajlMerete(fd), koteg, nullptr);
}

void elfogyottAMemoria(kimenet& ki) {
  ki.hiba("Nincs eleg memoria a fajlrendszer felepitesehez\n");
  ki.kilep(1);
}

void feltoltes(fajlrendszer& fs, const std::string& nev, bool bemenetrol) {
  kimenet& ki = fs.kimenete();
  // A second load opens nothing.
  if (fs.betoltve()) {
    ki.hiba("A falrendszer mar fel van toltve, nem irhato felul!\n");
    return;
  }
  ki.urit();
  // Why the description cannot be read, said on standard error as the system's tools say it.
  std::string ok;
  int fd = -1;
  if (bemenetrol) {
    fd = rendszer::bemenetBajtonkent();
  } else if (nev.empty()) {
    ok = "no file name was given";
  } else if (nev.find('\0') != std::string::npos) {
    // Such a name names no file; the system would see only its first part.
    ok = nev + ": a file name cannot hold a NUL byte";
  } else if (fd = rendszer::megnyit(nev.c_str()); fd < 0) {
    ok = nev + ": " + std::strerror(errno);
  }
  betoltes eredmeny{betoltes::olvasasiHiba};
  if (fd >= 0) {
    const std::uint64_t hossz = rendszer::fajlMerete(fd);
    ki.haladasIndul(hossz);
    eredmeny = betolt(fs, olvaso(fd, olvasasiBlokk), hossz, alapKoteg, &ki);
    if (!bemenetrol) rendszer::bezar(fd);
  }
  switch (eredmeny.hogyan) {
    case betoltes::teljes:
    case betoltes::marFeltoltve:
      return;
    case betoltes::hibasMeret:
    case betoltes::csonka: {
      const std::string uzenet = "Hibas bejegyzes a(z) " + nev + " fajl " +
                                 std::to_string(eredmeny.sor) +
                                 ". soraban, a beolvasas itt megallt\n";
      ki.hiba(uzenet);
      return;
    }
    case betoltes::olvasasiHiba:
      ki.ir("Problema van ");
      ki.ir(nev);
      ki.ir(" fajllal\n");
      if (ok.empty()) ok = nev + ": " + std::strerror(eredmeny.rendszerHiba);
      ki.hiba("fajlrendszer: " + ok + "\n");
      ki.kilep(1);
  }
}
