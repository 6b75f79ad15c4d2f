// The describer: a real directory tree to the tree description that the loader reads.
//
// The directory named becomes the root. Its entries are written first, then, for every directory
// in the order in which its `D` record was written, a `# name` record and that directory's entries:
// the description's breadth-first order. Within a directory the entries are in byte order of their
// names, so that the same tree always gives the same bytes. A directory is a `D`; anything else,
// a symbolic link included, is an `F` with its apparent size. What the format cannot hold is said
// on standard error: whitespace in a name is written as '?', a size of 2^32 or more modulo 2^32
// unless the output shows sizes 64 bits wide.
#pragma once

#include <string>
#include <vector>

class kimenet;

// What the command line asks of a description.
struct leirasModja {
  bool egyFajlrendszer = false;  // directories on another file system than the root's stay empty
  bool csendes = false;          // no warning for what the format cannot hold or what vanished
  bool linkekEgyszer = false;    // a file with several names has its size at the first one only
  std::vector<std::string> kihagyott;  // shell patterns of the names of entries left out
};

// Describes the tree under `mappa` to `ki`. A directory that cannot be read is described as empty.
// Returns the exit status: 0, or 1 when something could not be read.
int leir(const std::string& mappa, const leirasModja& mod, kimenet& ki);
