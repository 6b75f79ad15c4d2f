// The console dialogue: asks for a tree description, loads it and reports on the root and the
// whole tree. A file named on the command line answers the question instead of standard input, and
// `-` names standard input itself. `--describe DIR` writes the description of a real directory
// instead.
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "betolto.h"
#include "class.h"
#include "jelentes.h"
#include "leiras.h"
#include "leiro.h"
#include "rendszer.h"

namespace {

constexpr std::string_view hasznalat =
    "Usage: fajlrendszer [OPTION]... [FILE]\n"
    "  or:  fajlrendszer --describe DIR [-x]\n"
    "Load the directory tree that FILE describes and report on it: the root's listing and\n"
    "statistics, the total size of every directory and the size of the whole tree.\n"
    "Without FILE, ask for its name on standard input; with FILE -, read the description\n"
    "from standard input. With --describe, write the description of the real directory\n"
    "DIR instead, as 'fajlrendszer --describe DIR | fajlrendszer -' reads it.\n"
    "\n"
    "  -d, --describe DIR      describe the tree under DIR on standard output\n"
    "  -x, --one-file-system   with --describe, skip directories on other file systems\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "  --                      end the options, so that FILE may start with '-'\n"
    "\n"
    "A description holds no whitespace in a name and no size above 4294967295: --describe\n"
    "writes '?' for such a byte and a size modulo 2^32, and says so on standard error.\n"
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
  bool egyFajlrendszer = false;
};

parancs ertelmez(int argc, char** argv) {
  parancs p;
  bool opciok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (opciok && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        opciok = false;
      } else if (a == "-h" || a == "--help") {
        return {parancs::sugo, {}};
      } else if (a == "-V" || a == "--version") {
        return {parancs::verzio, {}};
      } else if (a == "-x" || a == "--one-file-system") {
        p.egyFajlrendszer = true;
      } else if (a == "-d" || a == "--describe" || a.starts_with("--describe=")) {
        if (p.mit != parancs::kerdez) {
          return {parancs::hibas, "'" + std::string(a) + "' goes with no FILE and only once"};
        }
        if (a.starts_with("--describe=")) {
          p.ertek = a.substr(a.find('=') + 1);
        } else if (++i < argc) {
          p.ertek = argv[i];
        } else {
          return {parancs::hibas, "option '" + std::string(a) + "' requires a directory"};
        }
        p.mit = parancs::leir;
      } else {
        return {parancs::hibas, "unknown option '" + std::string(a) + "'"};
      }
    } else if (p.mit != parancs::kerdez) {
      return {parancs::hibas, "extra operand '" + std::string(a) + "'"};
    } else {
      p.mit = a == "-" ? parancs::bemenet : parancs::fajl;
      p.ertek = a;
    }
  }
  if (p.egyFajlrendszer && p.mit != parancs::leir) {
    return {parancs::hibas, "option '-x' goes with '--describe'"};
  }
  return p;
}

// How long a load runs before its progress is shown on a terminal; the setting is in milliseconds.
std::chrono::milliseconds haladasKesleltetes() {
  const char* beallitas = std::getenv("FAJLRENDSZER_PROGRESS_DELAY");
  char* vege = nullptr;
  const long ms = beallitas != nullptr ? std::strtol(beallitas, &vege, 10) : -1;
  if (vege == nullptr || vege == beallitas || *vege != '\0' || ms < 0) {
    return std::chrono::milliseconds(500);
  }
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
  return std::string(szo);
}

}  // namespace

int main(int argc, char** argv) {
  kimenet ki(rendszer::szabvanyosKimenet, rendszer::terminal(rendszer::szabvanyosKimenet));
  const parancs p = ertelmez(argc, argv);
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
      ki.kilep(leir(p.ertek, p.egyFajlrendszer, ki));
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
