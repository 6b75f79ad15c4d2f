// What this machine needs for the work that loading a description takes besides parsing it: reading
// the file, having the kernel provide the memory that the tree takes and writing it, reading that
// memory back once, and giving it back. The program cannot run faster than these allow, whatever
// its parser does; `teljes` measures the program itself.
//
//   gepkorlat FILE BYTES
//
// The memory is provided the way the program's arena asks for it, a stretch at a time, first on
// one thread and then on two, each half of it; the read back and the release are of the second.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using ora = std::chrono::steady_clock;

double mp(ora::time_point tol) { return std::chrono::duration<double>(ora::now() - tol).count(); }

// Reads the file through, in blocks of the size that the program reads it in.
bool olvas(const char* nev) {
  const int fd = open(nev, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  constexpr std::size_t blokk = 256 << 10;
  const auto puffer = std::make_unique_for_overwrite<char[]>(blokk);
  ssize_t n;
  while ((n = read(fd, puffer.get(), blokk)) > 0) {
  }
  close(fd);
  return n == 0;
}

// Has the kernel provide the pages of [eleje, vege) a stretch at a time, and writes every byte.
void kitolt(char* eleje, char* vege) {
  constexpr std::size_t szakasz = 256 << 10;
  constexpr std::uintptr_t lap = 4096;
  for (char* p = eleje; p < vege; p += szakasz) {
    const std::size_t n = std::min(szakasz, static_cast<std::size_t>(vege - p));
    const std::uintptr_t tol = reinterpret_cast<std::uintptr_t>(p) / lap * lap;
    madvise(reinterpret_cast<void*>(tol), reinterpret_cast<std::uintptr_t>(p + n) - tol,
            MADV_POPULATE_WRITE);
    std::memset(p, 1, n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE BYTES\n", argv[0]);
    return 2;
  }
  const std::size_t bajt = std::strtoull(argv[2], nullptr, 10);

  auto t = ora::now();
  if (!olvas(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  const double olvasas = mp(t);

  double egySzalon;
  {
    const auto mem = std::make_unique_for_overwrite<char[]>(bajt);
    t = ora::now();
    kitolt(mem.get(), mem.get() + bajt);
    egySzalon = mp(t);
  }

  auto mem = std::make_unique_for_overwrite<char[]>(bajt);
  t = ora::now();
  std::thread masik(kitolt, mem.get() + bajt / 2, mem.get() + bajt);
  kitolt(mem.get(), mem.get() + bajt / 2);
  masik.join();
  const double ketSzalon = mp(t);

  t = ora::now();
  std::size_t osszeg = 0;
  for (std::size_t i = 0; i < bajt; i += 64) osszeg += static_cast<unsigned char>(mem[i]);
  const double visszaolvasas = mp(t);

  t = ora::now();
  mem.reset();
  const double felszabaditas = mp(t);

  std::printf(
      "read the file %.3f s; provide and write %zu bytes: one thread %.3f s, two %.3f s; "
      "read them back %.3f s; free them %.3f s\n",
      olvasas, bajt, egySzalon, ketSzalon, visszaolvasas, felszabaditas);
  // The sum is used, so that the read back is not optimised away.
  return osszeg == (bajt + 63) / 64 ? 0 : 1;
}
