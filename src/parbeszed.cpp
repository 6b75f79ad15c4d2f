// The dialogue's report; see parbeszed.h.
#include "parbeszed.h"

#include <cstdint>

void jelentes(const fajlrendszer& c) {
  kimenet& ki = c.kimenete();
  ki.ir("\nFokonyvtar tartalomjegyzek:\n");
  c.listazAkt();
  // Each size is computed, with the report that computing it writes, before its label is written.
  const std::int32_t aktMeret = c.getAktSize();
  ki.ir("\nFokonyvtar merete: ");
  ki.elojeles(aktMeret);
  ki.sorvege();
  const std::int32_t m = c.getTotalSize();
  ki.ir("Fajlrendszer teljes merete (alkonyvtarakkal egyutt): ");
  ki.elojeles(m);
  ki.sorvege();
}
