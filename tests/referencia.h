// Test support shared by the tests, the fuzz targets and the benchmarks: the plain loader that the
// description format is defined by, and a canonical dump of a tree.
#pragma once

#include <string>
#include <string_view>

#include "betolto.h"
#include "class.h"

// Loads `adat` into the empty `fs` the straightforward way: formatted extraction of a character,
// a string and an unsigned integer (32 or 64 bits wide, as `sz` says) from an input stream, record
// by record.
betoltesVege referenciaBetoltes(fajlrendszer& fs, std::string_view adat,
                                szelesseg sz = szelesseg::bit32);

// The contents of `d` as one line: "D:name[...]" for a directory, "F:name=size" for a file, blank
// separated, sizes as they are kept. Bytes that could make the dump ambiguous, or that do not
// print, appear as \xHH.
std::string fa(const directory& d);

// The trace lines that the total-size walk must write for `d`, sizes shown `meretek` wide, worked
// out the plain way: a frame with its directory, position and sum for every level of the path.
std::string nyomkovetes(const directory& d, szelesseg meretek = szelesseg::bit32);
