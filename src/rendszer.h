// What the program asks of the operating system, in one place.
//
// Files and the standard streams are named by small integer descriptors on every system. Reading
// gives the bytes exactly as stored. Writing to standard output and standard error ends lines as
// the system's console programs do: a newline on POSIX systems, CR LF on Windows. Each system
// implements these in one file of its own (rendszer_posix.cpp, rendszer_windows.cpp); nothing else
// in the program includes a system header. The hints may do nothing where a system lacks them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rendszer {

inline constexpr int szabvanyosBemenet = 0;
inline constexpr int szabvanyosKimenet = 1;
inline constexpr int szabvanyosHiba = 2;

// Opens the file `nev` for reading. Returns its descriptor, or -1 with the reason in errno.
int megnyit(const char* nev);
void bezar(int fd);

// Reads up to `legfeljebb` bytes into `hova`, going on after an interrupted call. Returns how many
// it read, 0 at the end of the data, or -1 with the reason in errno.
std::ptrdiff_t olvas(int fd, char* hova, std::size_t legfeljebb);

// Writes all `n` bytes from `p`. Returns false if any could not be written.
bool ir(int fd, const char* p, std::size_t n);

bool terminal(int fd);

// Standard input, set to give its bytes exactly as they come, as a description is read.
int bemenetBajtonkent();

// The size of the file open as `fd`, or 0 when it is not a regular file.
std::uint64_t fajlMerete(int fd);

// Asks `kerdes` on the terminal and reads one line of answer into `valasz`, with line editing and
// file-name completion, and without keeping a history. Returns false, having done nothing, where
// the program was built without a line editor. `valasz` is empty when the input ends first.
bool szerkesztveKerdez(const char* kerdes, std::string& valasz);

// Hint: if `fd` is a pipe that holds less than `meret` bytes, asks for it to hold that much.
void csovetBovit(int fd, std::size_t meret);

// Hint: has the pages of [eleje, eleje + meret) faulted in now, in one call, rather than by a trap
// on the first touch of each. Returns false when the system cannot do that on request, so that the
// caller stops asking.
bool lapokatBehoz(void* eleje, std::size_t meret);

// Whether the first touch of a page that the kernel has just faulted in costs far more here than a
// touch of a page in use, as under a hypervisor that keeps page tables of its own. Only there does
// it pay to fault memory in ahead, and to touch it, from a thread with nothing else to do. Found
// once per process by touching a few fresh pages, unless FAJLRENDSZER_PREFAULT is "on" or "off".
bool elsoErintesDraga();

// The verdict on `lapok` fresh pages touched in `ido`: a page in use takes nanoseconds, one that
// the hypervisor must first map takes microseconds.
constexpr bool dragaErintes(std::chrono::nanoseconds ido, std::size_t lapok) {
  return ido > std::chrono::nanoseconds(250) * lapok;
}

}  // namespace rendszer
