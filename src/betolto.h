// The loader: a tree description, in memory or in a file, to the entries of a file system.
//
// The records, in file order: "D name" adds a directory to the directory being filled and queues
// it, "F name size" adds a file, "# name" starts filling the next queued directory. The root is
// filled first. A record that could not be read whole still takes effect, and the load ends with
// it. `fajlrendszer::feltolt`, the program's load, is defined here too.
//
// The life of one load: the description is taken a window at a time (a 64th of its length, or of
// what a pipe has given so far, from a quarter of a megabyte to a megabyte), cut where whitespace
// ends; each window goes through phases that every thread runs on its own share, and the calling
// thread joins their results in order between them:
// 1. a regular file's window is read, a piece per thread;
// 2. the window is cut into chunks, and each chunk read into records (tagolo.h says how a chunk
//    that starts within a record is read);
// 3. the calling thread picks each chunk's reading and counts the `D` records and the `#` records
//    that find a directory queued, which tells every chunk which directory its records fill and
//    which numbers its directories get;
// 4. each chunk's entries are built, in the arena of the thread that builds them;
// 5. each directory is given its run of entries, continued from chunk to chunk by continuation
//    marks where its section spans chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "szelesseg.h"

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

// How a load shares its work. The defaults suit every machine; the tests ask for tiny pieces, so
// that every way of cutting a description is tried.
struct felosztas {
  std::size_t ablak = 1024 * 1024;  // bytes of the description taken at a time, at most,
                                    // unless a record is longer
  std::size_t darab = 64 * 1024;    // bytes of a chunk, at least, but for a window's last
  unsigned szalak = 0;              // threads, the calling one among them; 0: one a processor
};

// Says on standard error that memory ran out, while loading or reporting, and ends the process
// with status 1.
[[noreturn]] void elfogyottAMemoria(kimenet& ki);

// Loads the description held in `adat` into `fs`, which nothing has been loaded into, its sizes
// read `sz` wide. Throws std::bad_alloc when memory runs out.
betoltesVege betolt(fajlrendszer& fs, std::string_view adat, const felosztas& f = {},
                    szelesseg sz = szelesseg::bit32);
// The same for the description read from `fd`.
betoltesVege betolt(fajlrendszer& fs, int fd, const felosztas& f = {},
                    szelesseg sz = szelesseg::bit32);
