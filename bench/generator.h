// Generator of tree descriptions for the benchmarks: deterministic for a given seed.
#pragma once

#include <cstdint>
#include <string>

struct generalas {
  enum alak {
    usr,    // a tree shaped like a real /usr: about 11 % directories, names of 4 to 60 bytes
    lanc,   // one chain of nested directories
    szeles  // every entry a file in the root
  };
  alak forma = usr;
  std::uint64_t bejegyzesek = 1000;
  std::uint64_t mag = 1;
  double konyvtarArany = 0.11;  // share of directories, for `usr`
  double atlagosGyerek = 9;     // mean entries per directory, for `usr`
  double atlagosNev = 19;       // mean name length in bytes; names are 4 to 60 bytes long
};

// The description, as the program reads it.
std::string general(const generalas& g);
