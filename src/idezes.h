// Names from outside, made safe to show: quoted for a diagnostic, and tamed for a terminal.
//
// A name of a file or of an entry may hold any byte but NUL, and a terminal obeys the control
// characters among them: a name can clear the screen, set the window's title, fill the clipboard
// or forge a line of its own. So every name in a diagnostic is quoted as a shell would read it
// back, as the system's tools quote it, with control characters escaped; and a name written to
// standard output at a terminal shows each control character as '?', as `ls` and `find` do. Into a
// pipe or a file the report's bytes stay exactly the format's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace idezes {

// Whether the environment's locale (LC_ALL, LC_CTYPE, LANG, the first that is set) encodes text
// as UTF-8. There a byte of 0x80 to 0x9F is part of a character, and the C1 control characters are
// two bytes long; elsewhere each such byte is a C1 control character of its own.
bool utf8Kornyezet();

// `nev` as a shell reads it back: as it is where it needs no quotes, in single (or double) quotes
// where it holds a character that the shell gives a meaning, with `$'...'` escapes for the
// characters that cannot be shown: "a b" is 'a b', a newline between a and b is 'a'$'\n''b'. With
// `mindig`, in quotes even where none are needed. Bytes of 0x80 and above are shown as they are
// only where `utf8` is set and they form a printable character.
std::string shell(std::string_view nev, bool utf8, bool mindig = false);
// `nev` quoted for a message on standard error, for the environment's locale.
inline std::string uzenetbe(std::string_view nev, bool mindig = false) {
  return shell(nev, utf8Kornyezet(), mindig);
}

// Replaces in [eleje, vege) every control character with '?': bytes below 0x20 and 0x7F, and the
// C1 control characters, where `utf8` is set their two-byte form and any byte of 0x80 to 0x9F
// that is not part of a character, elsewhere every byte of 0x80 to 0x9F. Returns the new end, which
// lies before `vege` where a two-byte character became one '?'.
char* terminalra(char* eleje, char* vege, bool utf8);

}  // namespace idezes
