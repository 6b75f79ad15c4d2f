// The dialogue's report; see jelentes.h.
#include "jelentes.h"

#include <cstdint>
#include <string>
#include <string_view>

// Shown 32 bits wide, a size of 2^31 or more is shown other than it is where it is read as signed,
// and one of 2^32 or more everywhere. The report's numbers stay what the format defines; standard
// error says what `holds` holds, once for the root's direct size and once for the total.
static void hanemLatszik(kimenet& ki, std::string_view holds, std::int64_t ertek) {
  const auto v = static_cast<std::uint64_t>(ertek);
  if (ki.meretek() != szelesseg::bit32 || v <= INT32_MAX) return;
  const std::string_view hogyan = v > UINT32_MAX ? "4294967296 and more are shown modulo 2^32"
                                                 : "2147483648 and more are shown negative";
  ki.hiba("fajlrendszer: " + std::string(holds) + " " + std::to_string(v) + " bytes; sizes of " +
          std::string(hogyan) + " (--wide shows them whole)\n");
}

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
  const std::int64_t aktMeret = c.getAktSize();
  ki.ir("\nFokonyvtar merete: ");
  ki.elojelesMeret(aktMeret);
  ki.sorvege();
  hanemLatszik(ki, "the root's files hold", aktMeret);
  ki.urit();
  const std::int64_t m = c.getTotalSize();
  ki.ir("Fajlrendszer teljes merete (alkonyvtarakkal egyutt): ");
  ki.elojelesMeret(m);
  ki.sorvege();
  hanemLatszik(ki, "the tree holds", m);
}
