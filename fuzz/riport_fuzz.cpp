// Any bytes as a description: the loader and all three reports must neither crash nor misbehave,
// and the total-size walk must write what a plain walk with a frame per level writes, the same
// when run a second time. The last byte's lowest bit says how wide sizes are read and shown.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "betolto.h"
#include "class.h"
#include "referencia.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* adat, std::size_t meret) {
  const szelesseg sz =
      meret != 0 && (adat[meret - 1] & 1) != 0 ? szelesseg::bit64 : szelesseg::bit32;
  kimenet ki;
  ki.meretek(sz);
  fajlrendszer fs(ki);
  betolt(fs, std::string_view(reinterpret_cast<const char*>(adat), meret), {}, sz);
  fs.listazAkt();
  fs.getAktSize();
  const std::int64_t osszes = fs.getTotalSize();
  kimenet ujra;
  ujra.meretek(sz);
  if (fs.fo().getTotalSize(ujra) != osszes || !ki.tartalom().ends_with(ujra.tartalom()) ||
      ujra.tartalom() != nyomkovetes(fs.fo(), sz)) {
    __builtin_trap();
  }
  return 0;
}
