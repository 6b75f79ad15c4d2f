// A directory's listing and statistics, and the file system's questions that they answer; see
// class.h.
#include <cstdint>
#include <string_view>

#include "class.h"
#include "riport.h"

// A listing or the statistics read one run of entries from start to end, which for a root may be
// millions long.
static void egyben(const bejegyzes* b) { riport::elokeres<4096>(b); }

std::int64_t directory::getMeret(kimenet& ki) const {
  std::uint64_t s = 0;
  std::uint32_t cf = 0, cd = 0;
  for (const bejegyzes& b : tartalma()) {
    egyben(&b);
    if (b.konyvtar()) {
      ++cd;
    } else {
      s += static_cast<const file&>(b).meret();
      ++cf;
    }
  }
  ki.ir("Konyvtar neve:");
  ki.nev(nev());
  ki.sorvege();
  ki.ir("Alkonyvtarak szama: ");
  ki.elojeles(static_cast<std::int32_t>(cd));
  ki.sorvege();
  ki.ir("Fajlok szama: ");
  ki.elojeles(static_cast<std::int32_t>(cf));
  ki.ir(" osszmeretuk: ");
  ki.elojelesMeret(static_cast<std::int64_t>(s));
  ki.sorvege();
  return static_cast<std::int64_t>(s);
}

void directory::listaz(kimenet& ki) const {
  ki.ir("Directory neve: ");
  ki.nev(nev());
  ki.ir("\nTartalma:\n");
  for (const bejegyzes& b : tartalma()) {
    egyben(&b);
    // Each line is put together in the output buffer at once: a root may hold millions of entries.
    const std::string_view n = b.nev();
    char* p = ki.ujSor(2 + kimenet::nevnekKell(n) + 1 + kimenet::meretHossz);
    *p++ = b.konyvtar() ? 'D' : 'F';
    *p++ = ' ';
    p = ki.nevetIr(p, n);
    if (!b.konyvtar()) {
      *p++ = '\t';
      p = ki.elojelesMeret(p, static_cast<std::int64_t>(static_cast<const file&>(b).meret()));
    }
    ki.lezar(p);
  }
}

std::int64_t fajlrendszer::getAktSize() const {
  const bejegyzes& akt = *_akt;
  return akt.getMeret(_ki);
}

void fajlrendszer::listazAkt() const { _akt->listaz(_ki); }
