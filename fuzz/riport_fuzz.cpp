// Any bytes as a description: the loader and all three reports must neither crash nor misbehave,
// and the total-size walk must write what a plain walk with a frame per level writes, the same
// when run a second time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "betolto.h"
#include "class.h"
#include "referencia.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* adat, std::size_t meret) {
  kimenet ki;
  fajlrendszer fs(ki);
  betolt(fs, std::string_view(reinterpret_cast<const char*>(adat), meret));
  fs.listazAkt();
  fs.getAktSize();
  const std::int32_t osszes = fs.getTotalSize();
  kimenet ujra;
  if (fs.fo().getTotalSize(ujra) != osszes || !ki.tartalom().ends_with(ujra.tartalom()) ||
      ujra.tartalom() != nyomkovetes(fs.fo())) {
    __builtin_trap();
  }
  return 0;
}
