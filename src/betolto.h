// The loader: a tree description, in memory or in a file, to the entries of a file system.
//
// The records, in file order: "D name" adds a directory to the directory being filled and queues
// it, "F name size" adds a file, "# name" starts filling the next queued directory. The root is
// filled first. A record that could not be read whole still takes effect, and the load ends with
// it. `fajlrendszer::feltolt`, the program's load, is defined here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rekordfolyam.h"

class fajlrendszer;
class kimenet;

// How a load ended; `sor` is the line of the record at which it stopped early.
struct betoltesVege {
  enum allapot {
    teljes,        // every record was read
    hibasMeret,    // a size had no digits or was out of range
    csonka,        // the data ended before a record's name or size
    olvasasiHiba,  // reading the file failed
  };
  allapot hogyan = teljes;
  std::uint64_t sor = 0;
  int rendszerHiba = 0;  // for `olvasasiHiba`: the system's error number
};

// Says on standard error that memory ran out, while loading or reporting, and ends the process
// with status 1.
[[noreturn]] void elfogyottAMemoria(kimenet& ki);

// Bytes read from a description file at a time.
inline constexpr std::size_t olvasasiBlokk = 256 * 1024;

// Loads the description held in `adat` into `fs`, which nothing has been loaded into, handing the
// records between the threads in batches of `kotegMeret` bytes. Throws std::bad_alloc when memory
// runs out.
betoltesVege betolt(fajlrendszer& fs, std::string_view adat, std::size_t kotegMeret = alapKoteg);
// The same for the description read from `fd`, `blokk` bytes at a time.
betoltesVege betolt(fajlrendszer& fs, int fd, std::size_t blokk,
                    std::size_t kotegMeret = alapKoteg);
