// The console dialogue: asks for a tree description, loads it and reports on the root and the
// whole tree.
#include <new>
#include <string>

#include "class.h"
#include "leiras.h"
#include "parbeszed.h"
#include "rendszer.h"

int main() {
  kimenet ki(rendszer::szabvanyosKimenet, rendszer::terminal(rendszer::szabvanyosKimenet));
  try {
    ki.ir("Fajlrendszer");
    ki.sorvege();
    fajlrendszer c(ki);
    ki.ir("Melyik fajlbol toltsem fel a fajlrendszert:");
    // A client on the other end of a pipe answers only once it has seen the question.
    ki.elotte();
    // The file name is the first whitespace-delimited word; an input without one leaves it empty.
    leiras bemenet(rendszer::szabvanyosBemenet, 4096);
    std::string_view szo;
    bemenet.nev(szo);
    const std::string fajlnev(szo);
    c.feltolt(fajlnev);
    jelentes(c);
  } catch (const std::bad_alloc&) {
    ki.hiba(nincsMemoria);
    ki.kilep(1);
  }
  ki.kilep(0);
}
