// The loader: a tree description, in memory or in a file, to the entries of a file system.
//
// The records, in file order: "D name" adds a directory to the directory being filled and queues
// it, "F name size" adds a file, "# name" starts filling the next queued directory. The root is
// filled first. A record that could not be read whole still takes effect, and the load ends with
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "leiras.h"
#include "rekordfolyam.h"

class fajlrendszer;
class kimenet;

// Says on standard error that memory ran out, while loading or reporting, and ends the process
// with status 1.
[[noreturn]] void elfogyottAMemoria(kimenet& ki);

// Bytes read from a description file at a time.
inline constexpr std::size_t olvasasiBlokk = 256 * 1024;

// Loads the description held in `adat` into `fs`, once, handing the records between the threads
// in batches of `koteg` bytes. Throws std::bad_alloc when memory runs out.
betoltes betolt(fajlrendszer& fs, std::string_view adat, std::size_t koteg = alapKoteg);
// Loads the description read from `fd`, `blokk` bytes at a time, into `fs`, once.
betoltes betolt(fajlrendszer& fs, int fd, std::size_t blokk, std::size_t koteg = alapKoteg);

// Loads a description into `fs` as the program does, once: the file named `nev`, or standard input
// when `bemenetrol` is set, which `nev` then names in messages. What `fajlrendszer::feltolt` says
// of a description that cannot be opened or read, of one that stops early and of memory running
// out holds here too; the load's progress goes to the file system's output.
void feltoltes(fajlrendszer& fs, const std::string& nev, bool bemenetrol);
