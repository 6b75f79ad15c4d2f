// Names quoted for messages and tamed for a terminal, as tables of {name, what is shown}.
#include "idezes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace std::string_literals;

// Tables hold the exact bytes expected from quoting a name for a shell, from masking control bytes
// for a terminal, and from reading the locale variables. The first two give a result per encoding,
// since C3 A9 is one printable character in UTF-8 but two separate bytes elsewhere. Quoting
// returns its result, while masking rewrites the caller's buffer and returns the new end. The
// locale rows change the process environment, and the last test leaves all three variables empty.
TEST(Idezes, Shell) {
  const struct {
    std::string nev, utf8, c;  // shown in a UTF-8 locale and in the C locale
  } esetek[] = {
      {"a.txt", "a.txt", "a.txt"},
      {"", "''", "''"},
      {"/usr/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu"},
      {"a b", "'a b'", "'a b'"},
      {"x$y", "'x$y'", "'x$y'"},
      {"a=b", "'a=b'", "'a=b'"},
      {"~x", "'~x'", "'~x'"},
      {"x~#", "x~#", "x~#"},
      {"#x", "'#x'", "'#x'"},
      {"it's", "\"it's\"", "\"it's\""},
      {"it's $x", "'it'\\''s $x'", "'it'\\''s $x'"},
      {"'", "\"'\"", "\"'\""},
      {"a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
      {"\t", "$'\\t'", "$'\\t'"},
      {"a\033]0;x\007", "'a'$'\\033'']0;x'$'\\a'", "'a'$'\\033'']0;x'$'\\a'"},
      {"\033\033", "$'\\033\\033'", "$'\\033\\033'"},
      {"\r\x7f", "$'\\r\\177'", "$'\\r\\177'"},
      {"a\0b"s, "'a'$'\\000''b'", "'a'$'\\000''b'"},
      {"caf\xc3\xa9", "caf\xc3\xa9", "'caf'$'\\303\\251'"},
      {"\xc2\x9b", "$'\\302\\233'", "$'\\302\\233'"},
      {"\xff", "$'\\377'", "$'\\377'"},
      {"\xe2\x82", "$'\\342\\202'", "$'\\342\\202'"},                // a character cut short
      {"\xc0\xaf", "$'\\300\\257'", "$'\\300\\257'"},                // an overlong slash
      {"\xed\xa0\x80", "$'\\355\\240\\200'", "$'\\355\\240\\200'"},  // a surrogate
  };
  for (const auto& e : esetek) {
    SCOPED_TRACE(testing::PrintToString(e.nev));
    EXPECT_EQ(idezes::shell(e.nev, true), e.utf8);
    EXPECT_EQ(idezes::shell(e.nev, false), e.c);
  }
  // The third argument forces quotes where none are needed: `d` would otherwise stay bare, as
  // `a.txt` does above. A name ending in an escape gains no empty '' after it.
  EXPECT_EQ(idezes::shell("--help", false, true), "'--help'");
  EXPECT_EQ(idezes::shell("d", false, true), "'d'");
  EXPECT_EQ(idezes::shell("a\n", false, true), "'a'$'\\n'");
}

TEST(Idezes, Terminalra) {
  const struct {
    std::string nev, utf8, nyolcBites;
  } esetek[] = {
      {"plain", "plain", "plain"},
      {"a\033[2Jb\007", "a?[2Jb?", "a?[2Jb?"},
      {"\x01\x1f\x7f"s + '\0', "????", "????"},
      {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xc2\x9b"
       "1m",
       "?1m", "\xc2?1m"},
      {"\x9b"
       "1m",
       "?1m", "?1m"},
      {"\xe2\x80\x9b", "\xe2\x80\x9b", "\xe2??"},  // U+201B, whose last bytes are C1 in 8 bits
      {"\xa0\xff", "\xa0\xff", "\xa0\xff"},
      {"x\xc2", "x\xc2", "x\xc2"},
  };
  for (const auto& e : esetek) {
    SCOPED_TRACE(testing::PrintToString(e.nev));
    for (const bool utf8 : {true, false}) {
      // Each mode needs a fresh copy because the call writes over its input. In UTF-8 the four
      // bytes C2 9B 31 6D become the three of `?1m`, so the string is cut at the returned end.
      std::string s = e.nev;
      char* const vege = idezes::terminalra(s.data(), s.data() + s.size(), utf8);
      s.resize(static_cast<std::size_t>(vege - s.data()));
      EXPECT_EQ(s, utf8 ? e.utf8 : e.nyolcBites) << utf8;
    }
  }
}

// An empty setting counts as none.
void beallit(const char* nev, const char* ertek) {
#if defined(_WIN32)
  // An empty value removes the variable here, while setenv leaves it set but empty.
  _putenv_s(nev, ertek);
#else
  setenv(nev, ertek, 1);
#endif
}

TEST(Idezes, Kornyezet) {
  const struct {
    const char *lcAll, *lcCtype, *lang;
    bool utf8;
  } esetek[] = {
      {"", "", "en_US.UTF-8", true},   {"", "hu_HU.utf8", "C", true},
      {"C", "", "en_US.UTF-8", false}, {"", "", "", false},
      {"POSIX", "", "", false},        {"", "hu_HU.ISO-8859-2", "en_US.UTF-8", false},
  };
  for (const auto& e : esetek) {
    // Setting all three keeps the runner's environment and the previous row from deciding. LC_ALL
    // outranks LC_CTYPE, which outranks LANG. Expected answers change between rows, so one
    // remembered from the first call would fail.
    beallit("LC_ALL", e.lcAll);
    beallit("LC_CTYPE", e.lcCtype);
    beallit("LANG", e.lang);
    EXPECT_EQ(idezes::utf8Kornyezet(), e.utf8) << e.lcAll << "|" << e.lcCtype << "|" << e.lang;
  }
  for (const char* nev : {"LC_ALL", "LC_CTYPE", "LANG"}) beallit(nev, "");
}

}  // namespace
