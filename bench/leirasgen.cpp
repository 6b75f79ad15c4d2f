// Writes a generated tree description to standard output.
//   leirasgen usr|chain|wide ENTRIES [SEED [DIR_SHARE [MEAN_ENTRIES_PER_DIR [MEAN_NAME_LENGTH]]]]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generator.h"

int main(int argc, char** argv) {
  generalas g;
  // With ENTRIES missing the shape becomes an empty string, which matches no name, so that case
  // ends in the usage message too and argv[2] is never read.
  const char* forma = argc < 3 ? "" : argv[1];
  if (std::strcmp(forma, "usr") == 0) {
    g.forma = generalas::usr;
  } else if (std::strcmp(forma, "chain") == 0) {
    g.forma = generalas::lanc;
  } else if (std::strcmp(forma, "wide") == 0) {
    g.forma = generalas::szeles;
  } else {
    std::fprintf(stderr,
                 "usage: %s usr|chain|wide ENTRIES [SEED [DIR_SHARE [MEAN_ENTRIES_PER_DIR "
                 "[MEAN_NAME_LENGTH]]]]\n",
                 argv[0]);
    return 2;
  }
  g.bejegyzesek = std::strtoull(argv[2], nullptr, 10);
  // Optional arguments go by position, so DIR_SHARE can only follow a SEED; those left out keep
  // the defaults of `generalas`.
  if (argc > 3) g.mag = std::strtoull(argv[3], nullptr, 10);
  if (argc > 4) g.konyvtarArany = std::strtod(argv[4], nullptr);
  if (argc > 5) g.atlagosGyerek = std::strtod(argv[5], nullptr);
  if (argc > 6) g.atlagosNev = std::strtod(argv[6], nullptr);
  const std::string s = general(g);
  // A short count gives status 1; zero entries compare 0 with 0 and succeed.
  return std::fwrite(s.data(), 1, s.size(), stdout) == s.size() ? 0 : 1;
}
