// The console dialogue's report over a loaded file system, shared by the program and the checks
// that compare its output with what a reference load produces.
#pragma once

#include "class.h"

// Writes the root's listing, its statistics block and direct size, the trace line of every
// directory and the total size of the tree, with the dialogue's headings, to `ki`, where `c`
// reports to.
void jelentes(const fajlrendszer& c, kimenet& ki);
