// The console dialogue: asks for a tree description, loads it and reports on the root and the
// whole tree. A file named on the command line answers the question instead of standard input, and
// `-` names standard input itself. `--describe DIR` writes the description of a real directory
// instead.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "betolto.h"
#include "class.h"
#include "idezes.h"
#include "jelentes.h"
#include "leiras.h"
#include "leiro.h"
#include "rendszer.h"

namespace {

constexpr std::string_view hasznalat =
    "Usage: fajlrendszer [OPTION]... [FILE]\n"
    "  or:  fajlrendszer --describe DIR [-xqw] [--exclude=PATTERN]... [--hard-links-once]\n"
    "Load the directory tree that FILE describes and report on it: the root's listing and\n"
    "statistics, the total size of every directory and the size of the whole tree.\n"
    "Without FILE, ask for its name on standard input; with FILE -, read the description\n"
    "from standard input. With --describe, write the description of the real directory\n"
    "DIR instead, as 'fajlrendszer --describe DIR | fajlrendszer -' reads it.\n"
    "\n"
    "  -d, --describe DIR      describe the tree under DIR on standard output\n"
    "  -x, --one-file-system   with --describe, write directories on other file systems\n"
    "                          as empty D records, without reading them\n"
    "      --exclude=PATTERN   with --describe, leave out entries whose name matches the\n"
    "                          shell pattern PATTERN, and do not read such directories\n"
    "      --hard-links-once   with --describe, give a file with several names its size at\n"
    "                          the first of them only and 0 at the rest, so that every total\n"
    "                          is that of 'du --apparent-size'\n"
    "  -q, --quiet             with --describe, no warning for a name or a size that the\n"
    "                          format cannot hold, or an entry that vanished; errors show\n"
    "  -w, --wide              read, sum and show sizes 64 bits wide, whole; with\n"
    "                          --describe, write every size whole\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "  --                      end the options, so that FILE may start with '-'\n"
    "\n"
    "A description holds no whitespace in a name and no size above 4294967295, and the\n"
    "report's sums wrap modulo 2^32: --describe writes '?' for such a byte and a size\n"
    "modulo 2^32, and a report whose total or root's size is not shown whole says so, each\n"
    "on standard error. With --wide the limit is 2^64 - 1.\n"
    "\n"
    "Exit status: 0 when the report or the description is complete; 1 when the description\n"
    "cannot be read, a directory cannot be read, memory runs out or the output cannot be\n"
    "written; 2 when the command line is wrong.\n";

constexpr std::string_view verzioSzoveg = "fajlrendszer " FAJLRENDSZER_VERSION
                                          "\n"
                                          "Copyright (c) 2026 The fajlrendszer developers.\n"
                                          "MIT License: see the file LICENSE that comes with it.\n";

// What the command line asks for.
struct parancs {
  enum { kerdez, fajl, bemenet, leir, sugo, verzio, hibas } mit = kerdez;
  std::string ertek;  // the file's or directory's name, or for `hibas` what is wrong
  leirasModja mod;
  szelesseg meretek = szelesseg::bit32;
};

// The options, read as getopt_long reads them: short ones bundled (`-xd DIR`) and with their
// argument attached (`-dDIR`), long ones by any unique start (`--desc`) and with `=VALUE`, options
// and operands in any order until `--`.
struct opcio {
  std::string_view hosszu;
  char rovid;
  bool ertekkel;
};
// Long options without a short one have a code below blank.
constexpr char kihagy = 1, linkekEgyszer = 2;
constexpr opcio opciok[] = {
    {"describe", 'd', true},   {"one-file-system", 'x', false},
    {"exclude", kihagy, true}, {"hard-links-once", linkekEgyszer, false},
    {"quiet", 'q', false},     {"wide", 'w', false},
    {"help", 'h', false},      {"version", 'V', false},
};

std::string idezve(std::string_view s) { return idezes::uzenetbe(s, true); }

// The long option that `nev` names or is the unique start of, or none, with the message that says
// why.
const opcio* hosszuOpcio(std::string_view nev, std::string& hiba) {
  std::vector<const opcio*> jeloltek;
  for (const opcio& o : opciok) {
    if (o.hosszu == nev) return &o;
    if (o.hosszu.starts_with(nev)) jeloltek.push_back(&o);
  }
  if (jeloltek.size() == 1) return jeloltek[0];
  const std::string opcio = idezve("--" + std::string(nev));
  if (jeloltek.empty()) {
    hiba = "unrecognized option " + opcio;
  } else {
    hiba = "option " + opcio + " is ambiguous; possibilities:";
    for (const auto* o : jeloltek) hiba += " " + idezve("--" + std::string(o->hosszu));
  }
  return nullptr;
}

// An option of the command line, with its argument where it takes one.
struct talalt {
  const opcio* o;
  std::string_view ertek;
};

// Reads the command line into its options and operands. Returns what is wrong, or nothing.
std::optional<std::string> szavak(int argc, char** argv, std::vector<talalt>& talaltak,
                                  std::vector<std::string_view>& operandusok) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") {
      operandusok.insert(operandusok.end(), argv + i + 1, argv + argc);
      break;
    }
    if (a.size() < 2 || a[0] != '-') {
      operandusok.push_back(a);
    } else if (a[1] == '-') {
      const std::size_t egyenlo = a.find('=');
      std::string hiba;
      const opcio* o = hosszuOpcio(a.substr(2, egyenlo - 2), hiba);
      if (o == nullptr) return hiba;
      const std::string teljes = idezve("--" + std::string(o->hosszu));
      if (egyenlo != std::string_view::npos) {
        if (!o->ertekkel) return "option " + teljes + " doesn't allow an argument";
        talaltak.push_back({o, a.substr(egyenlo + 1)});
      } else if (!o->ertekkel) {
        talaltak.push_back({o, {}});
      } else if (++i < argc) {
        talaltak.push_back({o, argv[i]});
      } else {
        return "option " + teljes + " requires an argument";
      }
    } else {
      // Short options, the last of them perhaps with its argument in the rest of the word.
      for (std::size_t j = 1; j < a.size(); ++j) {
        const auto o = std::find_if(std::begin(opciok), std::end(opciok),
                                    [c = a[j]](const opcio& x) { return x.rovid == c && c > ' '; });
        if (o == std::end(opciok)) return "invalid option -- " + idezve(a.substr(j, 1));
        if (!o->ertekkel) {
          talaltak.push_back({o, {}});
          continue;
        }
        if (j + 1 < a.size()) {
          talaltak.push_back({o, a.substr(j + 1)});
        } else if (++i < argc) {
          talaltak.push_back({o, argv[i]});
        } else {
          return "option requires an argument -- " + idezve(a.substr(j, 1));
        }
        break;
      }
    }
  }
  return std::nullopt;
}

parancs ertelmez(int argc, char** argv) {
  const auto hibas = [](std::string uzenet) {
    return parancs{parancs::hibas, std::move(uzenet), {}};
  };
  std::vector<talalt> talaltak;
  std::vector<std::string_view> operandusok;
  if (auto hiba = szavak(argc, argv, talaltak, operandusok)) return hibas(std::move(*hiba));
  parancs p;
  bool leir = false;
  for (const auto& [o, ertek] : talaltak) {
    switch (o->rovid) {
      case 'h':
        return {parancs::sugo, {}, {}};
      case 'V':
        return {parancs::verzio, {}, {}};
      case 'x':
        p.mod.egyFajlrendszer = true;
        break;
      case 'q':
        p.mod.csendes = true;
        break;
      case 'w':
        p.meretek = szelesseg::bit64;
        break;
      case kihagy:
        p.mod.kihagyott.emplace_back(ertek);
        break;
      case linkekEgyszer:
        p.mod.linkekEgyszer = true;
        break;
      case 'd':
        if (leir) return hibas("option '--describe' is given only once");
        leir = true;
        p.ertek = ertek;
        break;
    }
  }
  if (leir) {
    if (!operandusok.empty()) return hibas("extra operand " + idezve(operandusok[0]));
    p.mit = parancs::leir;
    return p;
  }
  if (p.mod.egyFajlrendszer) return hibas("option '-x' goes with '--describe'");
  if (!p.mod.kihagyott.empty()) return hibas("option '--exclude' goes with '--describe'");
  if (p.mod.linkekEgyszer) return hibas("option '--hard-links-once' goes with '--describe'");
  if (operandusok.size() > 1) return hibas("extra operand " + idezve(operandusok[1]));
  if (!operandusok.empty()) {
    p.mit = operandusok[0] == "-" ? parancs::bemenet : parancs::fajl;
    p.ertek = operandusok[0];
  }
  return p;
}

// How long a load runs before its progress is shown on a terminal; the setting is in milliseconds.
// Negative: never. A day or more, which no load takes, means never too, and no later time is
// computed from it.
std::chrono::milliseconds haladasKesleltetes() {
  constexpr long egyNap = 24L * 60 * 60 * 1000;
  const char* beallitas = std::getenv("FAJLRENDSZER_PROGRESS_DELAY");
  char* vege = nullptr;
  errno = 0;
  const long ms = beallitas != nullptr ? std::strtol(beallitas, &vege, 10) : -1;
  if (vege == nullptr || vege == beallitas || *vege != '\0' || ms < 0) {
    return std::chrono::milliseconds(500);
  }
  if (errno == ERANGE || ms >= egyNap) return std::chrono::milliseconds(-1);
  return std::chrono::milliseconds(ms);
}

// The answer to the question: the first whitespace-delimited word of standard input, or of the line
// typed with editing where both standard streams are a terminal; empty when the input ends first.
std::string valasz(kimenet& ki, std::string_view kerdes) {
  std::string sor;
  std::string_view szo;
  ki.urit();
  if (rendszer::terminal(rendszer::szabvanyosBemenet) &&
      rendszer::terminal(rendszer::szabvanyosKimenet) &&
      rendszer::szerkesztveKerdez(std::string(kerdes).c_str(), sor)) {
    olvaso(sor).nev(szo);
    return std::string(szo);
  }
  ki.ir(kerdes);
  // A client on the other end of a pipe answers only once it has seen the question.
  ki.urit();
  olvaso bemenet(rendszer::szabvanyosBemenet, 4096);
  bemenet.nev(szo);
  // A word cut short by a failed read names no file the user meant.
  if (const int hiba = bemenet.olvasasiHiba(); hiba != 0) {
    ki.ir("\n");
    ki.hiba(std::string("fajlrendszer: standard input: ") + std::strerror(hiba) + "\n");
    ki.kilep(1);
  }
  return std::string(szo);
}

}  // namespace

int main(int argc, char** argv) {
  kimenet ki(rendszer::szabvanyosKimenet, rendszer::terminal(rendszer::szabvanyosKimenet));
  const parancs p = ertelmez(argc, argv);
  // Sizes are read, summed and shown as wide as the output shows them.
  ki.meretek(p.meretek);
  switch (p.mit) {
    case parancs::sugo:
      ki.ir(hasznalat);
      ki.kilep(0);
    case parancs::verzio:
      ki.ir(verzioSzoveg);
      ki.kilep(0);
    case parancs::hibas:
      ki.hiba("fajlrendszer: " + p.ertek + "\nTry 'fajlrendszer --help' for more information.\n");
      ki.kilep(2);
    case parancs::leir:
      try {
        if (rendszer::terminal(rendszer::szabvanyosHiba)) ki.haladastMutat(haladasKesleltetes());
        ki.kilep(leir(p.ertek, p.mod, ki));
      } catch (const std::bad_alloc&) {
        elfogyottAMemoria(ki);
      }
    case parancs::kerdez:
    case parancs::fajl:
    case parancs::bemenet:
      break;
  }
  if (rendszer::terminal(rendszer::szabvanyosHiba)) ki.haladastMutat(haladasKesleltetes());
  try {
    ki.ir("Fajlrendszer");
    ki.sorvege();
    fajlrendszer c(ki);
    constexpr std::string_view kerdes = "Melyik fajlbol toltsem fel a fajlrendszert:";
    std::string nev = p.ertek;
    if (p.mit == parancs::kerdez) {
      nev = valasz(ki, kerdes);
    } else {
      // The question is still written, so that the output is what answering it would give.
      ki.ir(kerdes);
    }
    c.feltolt(nev, p.mit == parancs::bemenet ? fajlrendszer::honnan::bemenetrol
                                             : fajlrendszer::honnan::fajlbol);
    jelentes(c, ki);
  } catch (const std::bad_alloc&) {
    elfogyottAMemoria(ki);
  }
  ki.kilep(0);
}
