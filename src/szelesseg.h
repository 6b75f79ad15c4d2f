// How wide sizes are, from a description's numbers to the reports' totals.
//
// The description format's sizes are 32 bits wide: a size is read as an unsigned 32-bit number and
// every sum wraps modulo 2^32, which the reports show. A tree of real files holds more than that,
// so a load may also read sizes 64 bits wide (`--wide`) and show every sum whole. Either way the
// model keeps whole values and sums 64 bits wide; the width says how sizes are read and how much of
// a value a report shows.
#pragma once

#include <cstdint>

enum class szelesseg { bit32, bit64 };

// The largest size that a description may give at width `sz`.
constexpr std::uint64_t legnagyobbMeret(szelesseg sz) {
  return sz == szelesseg::bit32 ? UINT32_MAX : UINT64_MAX;
}
