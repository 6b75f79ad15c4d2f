// Shell patterns, as a table of {pattern, name, whether it matches}.
#include "minta.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row matches a pattern against a whole name, so `*.o` refuses `a.oo`. The bracket rows fix
// the edge cases: a `]` standing first is a member of the set, and a `[` that is never closed
// stands for itself. The last row guards running time, since retrying every star against 200
// letters would take billions of steps.
TEST(Minta, Illeszkedik) {
  const struct {
    std::string minta, nev;
    bool illik;
  } esetek[] = {
      {"*.o", "a.o", true},
      {"*.o", "a.oo", false},
      {"*.o", ".o", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"a*b", "abab", true},
      {"?", "a", true},
      {"?", "", false},
      {"??", "a", false},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-c]x", "bx", true},
      {"[!a-c]", "b", false},
      {"[^a-c]", "d", true},
      {"[]]", "]", true},
      {"[]a]", "a", true},
      {"[a-]", "-", true},
      {"[", "[", true},
      {"[ab", "[ab", true},
      {"[ab", "a", false},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"a\\", "a\\", true},
      {"[\\]]", "]", true},
      {"*\xff", "\xfe\xff", true},
      {"node_modules", "node_modules", true},
      {"*~", "file~", true},
      {".*", ".git", true},
      {".*", "git", false},
      {"*a*a*a*a*a*b", std::string(200, 'a'), false},
  };
  // Pattern and name are both strings, so swapping them would still compile; the pattern goes
  // first.
  for (const auto& e : esetek) {
    EXPECT_EQ(minta::illeszkedik(e.minta, e.nev), e.illik) << e.minta << " " << e.nev;
  }
}

}  // namespace
