// Any bytes as a description: the loader and all three reports must neither crash nor misbehave,
// the total-size walk must write what a plain walk with a frame per level writes, and the reports
// must leave the tree as they found it.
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
  const std::string elotte = fa(fs.fo());
  fs.listazAkt();
  fs.getAktSize();
  const std::int32_t osszes = fs.getTotalSize();
  kimenet ujra;
  if (fs.fo().getTotalSize(ujra) != osszes || fa(fs.fo()) != elotte ||
      !ki.tartalom().ends_with(ujra.tartalom()) || ujra.tartalom() != nyomkovetes(fs.fo())) {
    __builtin_trap();
  }
  return 0;
}
