// Writes a generated tree description to standard output.
//   leirasgen usr|lanc|szeles ENTRIES [SEED [DIR_SHARE [MEAN_ENTRIES_PER_DIR [MEAN_NAME_LENGTH]]]]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generator.h"

// Fills a `generalas` from the arguments, has `general` build the whole text in memory, then
// writes it out in one call.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s usr|lanc|szeles ENTRIES [SEED [DIR_SHARE [MEAN_ENTRIES_PER_DIR "
                 "[MEAN_NAME_LENGTH]]]]\n",
                 argv[0]);
    return 2;
  }
  generalas g;
  // Any word but `lanc` and `szeles` selects `usr`.
  g.forma = std::strcmp(argv[1], "lanc") == 0     ? generalas::lanc
            : std::strcmp(argv[1], "szeles") == 0 ? generalas::szeles
                                                  : generalas::usr;
  g.bejegyzesek = std::strtoull(argv[2], nullptr, 10);
  // Arguments left out keep the defaults of `generalas`, so the seed stays 1.
  if (argc > 3) g.mag = std::strtoull(argv[3], nullptr, 10);
  if (argc > 4) g.konyvtarArany = std::strtod(argv[4], nullptr);
  if (argc > 5) g.atlagosGyerek = std::strtod(argv[5], nullptr);
  if (argc > 6) g.atlagosNev = std::strtod(argv[6], nullptr);
  const std::string s = general(g);
  // A short write gives exit status 1; zero entries give an empty text and status 0.
  return std::fwrite(s.data(), 1, s.size(), stdout) == s.size() ? 0 : 1;
}
