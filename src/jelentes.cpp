// The dialogue's report; see jelentes.h.
#include "jelentes.h"

#include <cstdint>

// Kept out of `main`: GCC optimises for size what it finds runs once from `main`, and inlined
// there, the reports would divide by instructions rather than multiply and copy with string
// instructions, which is slow for a listing of millions of lines.
[[gnu::noinline]] void jelentes(const fajlrendszer& c, kimenet& ki) {
  ki.ir("\nFokonyvtar tartalomjegyzek:\n");
  // Each report passes over the tree, which may take a while.
  ki.urit();
  c.listazAkt();
  ki.urit();
  // Each size is computed, with the report that computing it writes, before its label is written.
  const std::int32_t aktMeret = c.getAktSize();
  ki.ir("\nFokonyvtar merete: ");
  ki.elojeles(aktMeret);
  ki.sorvege();
  ki.urit();
  const std::int32_t m = c.getTotalSize();
  ki.ir("Fajlrendszer teljes merete (alkonyvtarakkal egyutt): ");
  ki.elojeles(m);
  ki.sorvege();
}
