// Quoting for diagnostics and the terminal's view of a name; see idezes.h.
#include "idezes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace idezes {

namespace {

struct karakter {
  std::size_t hossz = 0;  // 0: the bytes at hand start no valid UTF-8 character
  std::uint32_t kod = 0;
};

// The UTF-8 character that starts at `p`, of the `n` bytes at hand; overlong forms, surrogates and
// code points past U+10FFFF are not characters.
karakter utf8(const unsigned char* p, std::size_t n) {
  const unsigned char b = p[0];
  std::size_t hossz;
  std::uint32_t kod, legkisebb;
  if (b < 0x80) return {1, b};
  if (b >= 0xC2 && b <= 0xDF) {
    hossz = 2, kod = b & 0x1Fu, legkisebb = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    hossz = 3, kod = b & 0x0Fu, legkisebb = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    hossz = 4, kod = b & 0x07u, legkisebb = 0x10000;
  } else {
    return {};
  }
  if (n < hossz) return {};
  for (std::size_t i = 1; i < hossz; ++i) {
    if ((p[i] & 0xC0) != 0x80) return {};
    kod = kod << 6 | (p[i] & 0x3Fu);
  }
  if (kod < legkisebb || kod > 0x10FFFF || (kod >= 0xD800 && kod <= 0xDFFF)) return {};
  return {hossz, kod};
}

bool vezerlo(std::uint32_t kod) { return kod < 0x20 || (kod >= 0x7F && kod < 0xA0); }

// How many bytes at `p` form one character that can be shown as it is; 0 for a byte that cannot.
std::size_t lathato(const unsigned char* p, std::size_t n, bool utf8Ben) {
  if (p[0] < 0x80) return vezerlo(p[0]) ? 0 : 1;
  if (!utf8Ben) return 0;
  const karakter k = utf8(p, n);
  return k.hossz != 0 && !vezerlo(k.kod) ? k.hossz : 0;
}

// Characters that a shell reads as themselves wherever they stand in a word; `#` and `~` only after
// its start.
bool biztos(unsigned char c, bool elso) {
  if (std::isalnum(c) != 0) return true;
  switch (c) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '@':
    case '_':
    case ']':
    case '{':
    case '}':
      return true;
    case '#':
    case '~':
      return !elso;
    default:
      return false;
  }
}

void kodolva(std::string& ki, unsigned char c) {
  constexpr std::string_view betuk = "abtnvfr";
  if (c >= '\a' && c <= '\r') {
    ki += '\\';
    ki += betuk[c - '\a'];
    return;
  }
  ki += '\\';
  ki += static_cast<char>('0' + (c >> 6));
  ki += static_cast<char>('0' + ((c >> 3) & 7));
  ki += static_cast<char>('0' + (c & 7));
}

}  // namespace

bool utf8Kornyezet() {
  for (const char* nev : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* ertek = std::getenv(nev);
    if (ertek == nullptr || *ertek == '\0') continue;
    std::string s(ertek);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
  }
  return false;
}

std::string shell(std::string_view nev, bool utf8Ben, bool mindig) {
  const auto* p = reinterpret_cast<const unsigned char*>(nev.data());
  const std::size_t n = nev.size();
  bool sima = !nev.empty() && !mindig, mutathato = true, aposztrof = false, duplaban = true;
  for (std::size_t i = 0; i < n;) {
    const std::size_t h = lathato(p + i, n - i, utf8Ben);
    if (h == 0) {
      mutathato = false;
      sima = false;
      break;
    }
    if (h == 1) {
      sima = sima && biztos(p[i], i == 0);
      aposztrof = aposztrof || p[i] == '\'';
      duplaban = duplaban && std::string_view("$`\\\"!").find(static_cast<char>(p[i])) ==
                                 std::string_view::npos;
    }
    i += h;
  }
  if (sima) return std::string(nev);
  if (mutathato && aposztrof && duplaban) return "\"" + std::string(nev) + "\"";
  // Runs that can be shown stand in single quotes, the rest in $'...' with escapes.
  std::string ki;
  bool idezetben = false, kodban = false;
  for (std::size_t i = 0; i < n;) {
    const std::size_t h = lathato(p + i, n - i, utf8Ben);
    if (h == 0) {
      if (idezetben) ki += '\'', idezetben = false;
      if (!kodban) ki += "$'", kodban = true;
      kodolva(ki, p[i++]);
      continue;
    }
    if (kodban) ki += '\'', kodban = false;
    if (p[i] == '\'') {
      if (idezetben) ki += '\'', idezetben = false;
      ki += "\\'";
    } else {
      if (!idezetben) ki += '\'', idezetben = true;
      ki.append(nev.substr(i, h));
    }
    i += h;
  }
  if (idezetben || kodban) ki += '\'';
  return ki.empty() ? "''" : ki;
}

char* terminalra(char* eleje, char* vege, bool utf8Ben) {
  auto* p = reinterpret_cast<unsigned char*>(eleje);
  auto* const v = reinterpret_cast<unsigned char*>(vege);
  unsigned char* ki = p;
  while (p != v) {
    const unsigned char b = *p;
    if (b >= 0x20 && b < 0x7F) {
      *ki++ = *p++;
      continue;
    }
    std::size_t h = 1;
    bool jo = false;
    if (b >= 0x80 && utf8Ben) {
      const karakter k = utf8(p, static_cast<std::size_t>(v - p));
      // A byte that starts no character is shown as the terminal shows it unless it could be read
      // as a C1 control character.
      if (k.hossz == 0) {
        jo = b >= 0xA0;
      } else {
        h = k.hossz;
        jo = !vezerlo(k.kod);
      }
    } else if (b >= 0xA0) {
      jo = true;
    }
    if (jo) {
      ki = std::copy(p, p + h, ki);
    } else {
      *ki++ = '?';
    }
    p += h;
  }
  return reinterpret_cast<char*>(ki);
}

}  // namespace idezes
