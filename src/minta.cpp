// Shell patterns; see minta.h.
#include "minta.h"

#include <cstddef>

namespace minta {

namespace {

// Where the set that starts at `m[i]`, a `[`, matches `c`: the index after the set, with `talal`
// set to whether it matches; or 0 where the set is not closed.
std::size_t halmaz(std::string_view m, std::size_t i, unsigned char c, bool& talal) {
  std::size_t j = i + 1;
  const bool nem = j < m.size() && (m[j] == '!' || m[j] == '^');
  if (nem) ++j;
  talal = false;
  for (bool elso = true; j < m.size(); elso = false) {
    if (m[j] == ']' && !elso) {
      talal = talal != nem;
      return j + 1;
    }
    unsigned char tol = static_cast<unsigned char>(m[j]);
    if (tol == '\\' && j + 1 < m.size()) tol = static_cast<unsigned char>(m[++j]);
    ++j;
    unsigned char ig = tol;
    if (j + 1 < m.size() && m[j] == '-' && m[j + 1] != ']') {
      ig = static_cast<unsigned char>(m[j + 1]);
      if (ig == '\\' && j + 2 < m.size()) ig = static_cast<unsigned char>(m[++j + 1]);
      j += 2;
    }
    if (tol <= c && c <= ig) talal = true;
  }
  return 0;
}

}  // namespace

bool illeszkedik(std::string_view m, std::string_view nev) {
  // Where to go on after the last `*` met: the pattern after it, and the byte of the name that it
  // is to stand for up to next.
  std::size_t i = 0, n = 0, csillagUtan = std::string_view::npos, csillagNev = 0;
  while (n < nev.size()) {
    if (i < m.size()) {
      const auto c = static_cast<unsigned char>(nev[n]);
      if (m[i] == '*') {
        csillagUtan = ++i;
        csillagNev = n;
        continue;
      }
      if (m[i] == '?') {
        ++i, ++n;
        continue;
      }
      if (m[i] == '[') {
        bool talal;
        if (const std::size_t vege = halmaz(m, i, c, talal); vege != 0) {
          if (talal) {
            i = vege, ++n;
            continue;
          }
        } else if (c == '[') {
          ++i, ++n;
          continue;
        }
      } else {
        const std::size_t k = m[i] == '\\' && i + 1 < m.size() ? i + 1 : i;
        if (static_cast<unsigned char>(m[k]) == c) {
          i = k + 1, ++n;
          continue;
        }
      }
    }
    // A mismatch: the last `*` stands for one more byte, or nothing matches.
    if (csillagUtan == std::string_view::npos) return false;
    i = csillagUtan;
    n = ++csillagNev;
  }
  while (i < m.size() && m[i] == '*') ++i;
  return i == m.size();
}

}  // namespace minta
