// What the reports of a directory share: how they ask for entries ahead, and how a line takes an
// entry's name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "arena.h"
#include "bitek.h"
#include "class.h"

namespace riport {

// A directory's entries lie one after another, but each is found from the one before it, which
// keeps the processor from running ahead of a loop over them: the loops prefetch the memory `tav`
// bytes from where they are.
template <std::ptrdiff_t tav>
void elokeres(const void* itt) {
  __builtin_prefetch(static_cast<const char*>(itt) + tav);
}

// How much room a line needs for `nev`, the name of an entry, and copies it there, returning the
// end of the copy. A name in the arena may be read past its end, so it is copied as
// `bitek::nevetMasol` copies; what lands past its end is overwritten by the rest of the line.
static_assert(arena::utanaOlvashato >= bitek::rovidNev);
constexpr std::size_t nevnekKell(std::string_view nev) {
  return std::max(nev.size(), bitek::rovidNev);
}
inline char* nevetIr(char* p, std::string_view nev) {
  return bitek::nevetMasol(p, nev.data(), nev.size());
}

}  // namespace riport
