// What the reports of a directory share: how they ask for entries ahead.
#pragma once

#include <cstddef>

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

// A name in the arena may be read past its end, as `kimenet::nevetIr` copies it.
static_assert(arena::utanaOlvashato >= bitek::rovidNev);

}  // namespace riport
