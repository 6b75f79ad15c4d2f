// Any bytes as a description: the loader and all three reports must neither crash nor misbehave.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* adat, std::size_t meret) {
  kimenet ki;
  fajlrendszer fs(ki);
  fs.betolt(std::string_view(reinterpret_cast<const char*>(adat), meret));
  fs.listazAkt();
  fs.getAktSize();
  fs.getTotalSize();
  return 0;
}
