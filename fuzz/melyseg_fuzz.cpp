// Deep trees on a small stack: the input is repeated until it is long enough to nest a couple of
// thousand directories, then loaded, reported and dumped on a thread with 64 KiB of stack. Anything
// that recurses once per level overflows it. The first byte's lowest bit says how wide sizes are
// read and shown.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "betolto.h"
#include "class.h"
#include "referencia.h"

namespace {

void* futtat(void* p) {
  const std::string& leiras = *static_cast<const std::string*>(p);
  const szelesseg sz = (leiras[0] & 1) != 0 ? szelesseg::bit64 : szelesseg::bit32;
  kimenet ki;
  ki.meretek(sz);
  fajlrendszer fs(ki);
  betolt(fs, leiras, {}, sz);
  fs.listazAkt();
  fs.getAktSize();
  fs.getTotalSize();
  fa(fs.fo());
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* adat, std::size_t meret) {
  if (meret == 0) return 0;
  std::string leiras;
  while (leiras.size() < 16'000) leiras.append(reinterpret_cast<const char*>(adat), meret);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t szal;
  if (pthread_create(&szal, &attr, futtat, &leiras) != 0) std::abort();
  pthread_join(szal, nullptr);
  pthread_attr_destroy(&attr);
  return 0;
}
