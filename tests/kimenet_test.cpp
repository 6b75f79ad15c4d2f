// The output into a file: pieces shorter and longer than its buffer arrive whole and in order, a
// flush leaves everything before it written, and a failed write fails the flushes after it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ideiglenes.h"
#include "kimenet.h"
#include "rendszer.h"

namespace {

// Writes the same to the output and to `vart`.
struct ketszer {
  kimenet& ki;
  std::string& vart;

  void sor(std::string_view eleje, std::uint32_t n) {
    char* p = ki.ujSor(eleje.size() + kimenet::szamHossz);
    std::memcpy(p, eleje.data(), eleje.size());
    char* vege = kimenet::elojelNelkul(p + eleje.size(), n);
    vart.append(p, static_cast<std::size_t>(vege - p)) += '\n';
    ki.lezar(vege);
  }
  void ir(const std::string& s) {
    ki.ir(s);
    vart += s;
  }
};

TEST(Kimenet, DarabokSorrendben) {
  ideiglenesFajl f;
  ASSERT_GE(f.fd(), 0);
  kimenet ki(f.fd(), false);
  std::string vart;
  ketszer k{ki, vart};
  // Many buffers of short lines, then pieces longer than the buffer: written at once, and put
  // together in a buffer that grows for them.
  for (std::uint32_t i = 0; i < 300'000; ++i) k.sor("sor ", i * 7919);
  k.ir(std::string(3 << 20, 'h'));
  const std::string hosszuSor(700 << 10, 's');
  k.sor(hosszuSor, 1);
  k.ir(std::string(100 << 10, 'k'));
  ASSERT_TRUE(ki.urit());
  EXPECT_TRUE(f.tartalma() == vart);
  for (std::uint32_t i = 0; i < 100'000; ++i) k.sor("masik ", i);
  ASSERT_TRUE(ki.urit());
  EXPECT_TRUE(f.tartalma() == vart);
}

// A descriptor open only for reading refuses every write, on every system.
TEST(Kimenet, IrasiHiba) {
  ideiglenesFajl f;
  const int csakOlvashato = rendszer::megnyit(f.ut().c_str());
  ASSERT_GE(csakOlvashato, 0);
  {
    kimenet ki(csakOlvashato, false);
    for (int i = 0; i < 200'000; ++i) ki.ir("a line of the report\n");
    EXPECT_FALSE(ki.urit());
    ki.ir("more\n");
    EXPECT_FALSE(ki.urit());
  }
  rendszer::bezar(csakOlvashato);
}

}  // namespace
