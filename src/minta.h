// Shell patterns, as `--exclude` takes them.
#pragma once

#include <string_view>

namespace minta {

// Whether `nev` matches the shell pattern `minta`, byte by byte: `*` stands for any bytes, `?` for
// any one byte, `[...]` for one of a set (`[a-z]`, `[!0-9]` or `[^0-9]` for one not in it, a `]`
// first in it for itself), and a backslash makes the next byte stand for itself. A `[` that is not
// closed stands for itself. Time: at most the product of the lengths, with no recursion.
bool illeszkedik(std::string_view minta, std::string_view nev);

}  // namespace minta
