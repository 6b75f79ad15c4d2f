// What the program asks of the operating system, in one place.
//
// Files and the standard streams are named by small integer descriptors on every system. Reading
// gives the bytes exactly as stored. Writing to standard output and standard error ends lines as
// the system's console programs do: a newline on POSIX systems, CR LF on Windows. Each system
// implements these in one file of its own (rendszer_posix.cpp, rendszer_windows.cpp); nothing else
// in the program includes a system header. The hints may do nothing where a system lacks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// Where the regular file open as `fd` is read from next, or -1 when `fd` is not a regular file.
std::int64_t olvasasiHely(int fd);
// Reads up to `legfeljebb` bytes of the regular file open as `fd` from `hol` on, as `olvas` does,
// without moving where `olvas` reads next; several threads may read one file at once.
std::ptrdiff_t olvasInnen(int fd, char* hova, std::size_t legfeljebb, std::int64_t hol);

// Writes all `n` bytes from `p`. Returns false if any could not be written.
bool ir(int fd, const char* p, std::size_t n);

bool terminal(int fd);

// Standard input, set to give its bytes exactly as they come, as a description is read.
int bemenetBajtonkent();

// The size of the file open as `fd`, or 0 when it is not a regular file.
std::uint64_t fajlMerete(int fd);

// Asks `kerdes` on the terminal and reads one line of answer into `valasz`, with line editing and
// file-name completion, and without keeping a history. Returns false, having done nothing, where
// the program was built without a line editor or cannot load it. `valasz` is empty when the input
// ends first.
bool szerkesztveKerdez(const char* kerdes, std::string& valasz);

// What the program asks a pipe that it reads or writes much through to hold: the system's default
// wakes the other end for every few pages.
constexpr std::size_t csoMeret = 1024 * 1024;
// Hint: if `fd` is a pipe that holds less than `meret` bytes, asks for it to hold that much.
void csovetBovit(int fd, std::size_t meret = csoMeret);

// Hint: has the pages of [eleje, eleje + meret) faulted in now, in one call, rather than by a trap
// on the first touch of each. Returns false when the system cannot do that on request, so that the
// caller stops asking.
bool lapokatBehoz(void* eleje, std::size_t meret);

// The size of a huge page, which the kernel maps with one entry instead of 512.
inline constexpr std::size_t nagyLap = 2 * 1024 * 1024;

// Hint: has [eleje, eleje + meret), which nothing has touched yet, backed by huge pages where the
// system can, so that it is faulted in and mapped `nagyLap` bytes at a time. All of such a page is
// taken at its first touch.
void nagyLapokon(void* eleje, std::size_t meret);

// An entry of a directory as the system describes it, a symbolic link as itself.
struct konyvtarElem {
  std::string nev;
  bool konyvtar = false;
  std::uint64_t meret = 0;   // the apparent size in bytes, of what is not a directory
  std::uint64_t eszkoz = 0;  // the file system it lies on: for a directory, where it was asked for
  std::uint64_t inode = 0;   // of what is not a directory: which file it is on its file system
  std::uint64_t linkek = 1;  // of what is not a directory: how many names the file has
  bool nezendo = false;      // what the directory told does not say all of the above
};

// How many processors the process may run on, at least 1.
unsigned processzorok();

// How many descriptors the process may have open at once. Raises its own limit first, as far as
// the system allows and up to 65536, where it is lower: a walk that keeps directories open is
// faster with more.
std::size_t nyithatoLeirok();
// Makes the process's table of descriptors room for `n` of them, duplicating `fd` to the last place
// and closing it again. To be called before threads start: with several threads, each time the
// system grows the table it waits for every processor to pass a quiescent point, which under a
// hypervisor is slow, while every open in the process waits for it.
void leirokatElore(int fd, std::size_t n);

// Whether `hiba` says that no more descriptors could be opened.
bool elfogytakALeirok(int hiba);

// Opens the directory `nev` for reading its entries: the path `nev`, or, where `szulo` is an open
// directory, its entry `nev`, which is not followed if it is a symbolic link. Returns a descriptor
// for `konyvtaratOlvas`, `konyvtarEszkoze` and `konyvtaratBezar`, or -1 with the reason in errno.
// These may be called from several threads at once, each on directories of its own.
inline constexpr int nincsSzulo = -1;
int konyvtaratNyit(int szulo, const char* nev);
void konyvtaratBezar(int fd);
// The file system that the open directory `fd` lies on.
std::uint64_t konyvtarEszkoze(int fd);

// Reads the names of the entries of the open directory `fd`, but for "." and "..", into `elemek`
// in the order the system gives them, and what the directory tells of their kind: an entry still
// to be looked at with `elemetNez` has `nezendo` set. With `eszkozzel`, directories are to be
// looked at too, for the file system they lie on. Returns 0, or the system's error number when
// the directory cannot be read.
int konyvtaratOlvas(int fd, bool eszkozzel, std::vector<konyvtarElem>& elemek);
// Looks at `elem`, an entry of the open directory `fd`: whether it is a directory, its size, its
// file system, which file it is. Returns 0, or the system's error number (ENOENT: it is gone).
int elemetNez(int fd, konyvtarElem& elem);

}  // namespace rendszer
