// The loader against the reference loader: the same bytes, loaded from memory and from a file, must
// build the same tree and end the same way as the plain extraction loop. Both loads take small
// windows and chunks on several threads, sized by the input itself, and read its sizes as wide as
// the input says.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "betolto.h"
#include "class.h"
#include "referencia.h"

namespace {

struct eredmeny {
  std::string fa;
  betoltesVege b;
  bool operator==(const eredmeny& e) const {
    return fa == e.fa && b.hogyan == e.b.hogyan && b.sor == e.b.sor;
  }
};

template <typename Betolto>
eredmeny betolt(Betolto betolto) {
  kimenet ki;
  fajlrendszer fs(ki);
  const betoltesVege b = betolto(fs);
  return {fa(fs.fo()), b};
}

void elter(const char* mi, const eredmeny& vart, const eredmeny& kapott) {
  std::fprintf(stderr,
               "%s differs from the reference:\n  %s (%d, line %llu)\n  %s (%d, line %llu)\n", mi,
               vart.fa.c_str(), vart.b.hogyan, static_cast<unsigned long long>(vart.b.sor),
               kapott.fa.c_str(), kapott.b.hogyan, static_cast<unsigned long long>(kapott.b.sor));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* adat, std::size_t meret) {
  const std::string_view leiras(reinterpret_cast<const char*>(adat), meret);
  // How the load is shared and how wide its sizes are come from the input's last bytes, which are
  // part of the description too.
  const auto bajt = [&](std::size_t i) {
    return meret > i ? adat[meret - 1 - i] : std::uint8_t{0};
  };
  const szelesseg sz = bajt(6) % 2 != 0 ? szelesseg::bit64 : szelesseg::bit32;
  const eredmeny vart =
      betolt([&](fajlrendszer& fs) { return referenciaBetoltes(fs, leiras, sz); });
  const felosztas f{1 + bajt(0) % 64u, 1 + bajt(1) % 16u, 1 + bajt(2) % 4u};
  const eredmeny memoriabol = betolt([&](fajlrendszer& fs) { return ::betolt(fs, leiras, f, sz); });
  if (!(memoriabol == vart)) elter("loading from memory", vart, memoriabol);

  static const int fd = memfd_create("leiras", MFD_CLOEXEC);
  if (ftruncate(fd, 0) != 0 || pwrite(fd, adat, meret, 0) != static_cast<ssize_t>(meret) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  const felosztas g{1 + bajt(3) % 32u, 1 + bajt(4) % 8u, 1 + bajt(5) % 3u};
  const eredmeny fajlbol = betolt([&](fajlrendszer& fs) { return ::betolt(fs, fd, g, sz); });
  if (!(fajlbol == vart)) elter("loading from a file", vart, fajlbol);
  return 0;
}
