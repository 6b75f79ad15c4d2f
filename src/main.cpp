// The console dialogue: asks for a tree description, loads it and reports on the root and the
// whole tree. A file named on the command line answers the question instead of standard input, and
// `-` names standard input itself.
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "betolto.h"
#include "class.h"
#include "jelentes.h"
#include "leiras.h"
#include "rendszer.h"

namespace {

constexpr std::string_view hasznalat =
    "Usage: fajlrendszer [OPTION]... [FILE]\n"
    "Load the directory tree that FILE describes and report on it: the root's listing and\n"
    "statistics, the total size of every directory and the size of the whole tree.\n"
    "Without FILE, ask for its name on standard input; with FILE -, read the description\n"
    "from standard input.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end the options, so that FILE may start with '-'\n"
    "\n"
    "Exit status: 0 when the report is complete; 1 when the description cannot be read,\n"
    "memory runs out or the report cannot be written; 2 when the command line is wrong.\n";

constexpr std::string_view verzioSzoveg = "fajlrendszer " FAJLRENDSZER_VERSION
                                          "\n"
                                          "Copyright (c) 2026 The fajlrendszer developers.\n"
                                          "MIT License: see the file LICENSE that comes with it.\n";

// What the command line asks for.
struct parancs {
  enum { kerdez, fajl, bemenet, sugo, verzio, hibas } mit = kerdez;
  std::string ertek;  // the file's name, or for `hibas` what is wrong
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
      } else {
        return {parancs::hibas, "unknown option '" + std::string(a) + "'"};
      }
    } else if (p.mit != parancs::kerdez) {
      return {parancs::hibas, "extra operand '" + std::string(a) + "'"};
    } else {
      p = {a == "-" ? parancs::bemenet : parancs::fajl, std::string(a)};
    }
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
