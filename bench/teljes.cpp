// Whole-program benchmark: runs the real executable on generated descriptions, its output going to
// a pipe, and prints for each its wall time, the ratio to `wc -l` on the same file measured in the
// same run, peak memory per entry and throughput. Each output is also checked, by checksum, against
// the report of a tree that the reference loader built from the same description.
//
//   teljes PROGRAM [MAX_ENTRIES [REPEATS]]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "class.h"
#include "generator.h"
#include "parbeszed.h"
#include "referencia.h"

extern char** environ;

namespace {

// The checksum of an output, taken in pieces of `darab` bytes, the last of which may be shorter.
// It reads eight bytes a step: the program's output must not wait for the benchmark to read it,
// and a byte at a time would be slower than the program writes a listing or its trace lines.
constexpr std::size_t darab = 1 << 16;
std::uint64_t ellenorzo(std::uint64_t h, std::string_view s) {
  std::size_t i = 0;
  for (; s.size() - i >= 8; i += 8) {
    std::uint64_t szo;
    std::memcpy(&szo, s.data() + i, sizeof szo);
    h = (h ^ szo) * 0x9E3779B97F4A7C15;
    h ^= h >> 29;
  }
  for (; i < s.size(); ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 0x100000001b3;
  return h;
}
constexpr std::uint64_t ellenorzoKezdet = 0xcbf29ce484222325;

struct meres {
  double mp;
  long csucsKB;
  std::uint64_t osszeg;
};

// Runs `argv` with `be` on standard input, reading and summing its standard output.
meres futtat(std::vector<std::string> argv, const std::string& be) {
  int bePipe[2], kiPipe[2];
  if (pipe2(bePipe, O_CLOEXEC) != 0 || pipe2(kiPipe, O_CLOEXEC) != 0) std::exit(2);
  posix_spawn_file_actions_t m;
  posix_spawn_file_actions_init(&m);
  posix_spawn_file_actions_adddup2(&m, bePipe[0], 0);
  posix_spawn_file_actions_adddup2(&m, kiPipe[1], 1);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const auto kezdet = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &m, nullptr, args.data(), environ) != 0) std::exit(2);
  posix_spawn_file_actions_destroy(&m);
  close(bePipe[0]);
  close(kiPipe[1]);
  if (write(bePipe[1], be.data(), be.size()) != static_cast<ssize_t>(be.size())) std::exit(2);
  close(bePipe[1]);
  std::uint64_t osszeg = ellenorzoKezdet;
  static char puffer[darab];
  // Whole pieces, whatever sizes the pipe hands them over in.
  for (std::size_t hossz = 0;;) {
    const ssize_t n = read(kiPipe[0], puffer + hossz, darab - hossz);
    if (n > 0) hossz += static_cast<std::size_t>(n);
    if (hossz == darab || n <= 0) {
      osszeg = ellenorzo(osszeg, {puffer, hossz});
      hossz = 0;
    }
    if (n <= 0) break;
  }
  close(kiPipe[0]);
  int st;
  rusage ru;
  wait4(pid, &st, 0, &ru);
  const double mp =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - kezdet).count();
  return {mp, ru.ru_maxrss, osszeg};
}

// What the program must write for `leiras`, by way of the reference loader.
std::uint64_t vartOsszeg(const std::string& leiras) {
  kimenet ki;
  fajlrendszer fs(ki);
  referenciaBetoltes(fs, leiras);
  ki.ir("Fajlrendszer\nMelyik fajlbol toltsem fel a fajlrendszert:");
  jelentes(fs);
  std::uint64_t osszeg = ellenorzoKezdet;
  for (std::string_view t = ki.tartalom();; t.remove_prefix(darab)) {
    osszeg = ellenorzo(osszeg, t.substr(0, darab));
    if (t.size() <= darab) return osszeg;
  }
}

struct elokeszitve {
  std::uint64_t bajt;
  std::uint64_t vartOsszeg;
};

// Writes the description of `g` to `fajl` and works out the expected output, in a child process: a
// program started from this one inherits its peak memory, which must therefore stay small.
elokeszitve elokeszit(const generalas& g, const std::string& fajl) {
  int cso[2];
  if (pipe(cso) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string leiras = general(g);
    std::ofstream(fajl, std::ios::binary) << leiras;
    const elokeszitve e{leiras.size(), vartOsszeg(leiras)};
    _exit(write(cso[1], &e, sizeof e) == sizeof e ? 0 : 1);
  }
  close(cso[1]);
  elokeszitve e{};
  const bool jo = read(cso[0], &e, sizeof e) == sizeof e;
  close(cso[0]);
  int st;
  waitpid(pid, &st, 0);
  if (!jo || st != 0) std::exit(2);
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [MAX_ENTRIES [REPEATS]]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::uint64_t legtobb = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10'000'000;
  const int ismetles = argc > 3 ? std::atoi(argv[3]) : 3;
  const auto mappa =
      std::filesystem::temp_directory_path() / ("fajlrendszer-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(mappa);

  std::vector<generalas> esetek;
  for (std::uint64_t n = 1000; n <= legtobb; n *= 10) esetek.push_back({.bejegyzesek = n});
  esetek.push_back({.forma = generalas::lanc, .bejegyzesek = legtobb});
  esetek.push_back({.forma = generalas::szeles, .bejegyzesek = legtobb});

  std::printf("%-7s %10s %8s %9s %9s %7s %8s %8s  %s\n", "shape", "entries", "MB", "wc -l s",
              "prog s", "ratio", "B/entry", "MB/s", "output");
  bool mindJo = true;
  for (const generalas& g : esetek) {
    const std::string fajl = (mappa / "leiras.txt").string();
    const auto [bajt, vart] = elokeszit(g, fajl);
    // Best of the repeats for both, measured alternately so that both see the same machine.
    meres wc{1e9, 0, 0}, prog{1e9, 0, 0};
    for (int i = 0; i < ismetles; ++i) {
      const meres w = futtat({"wc", "-l", fajl}, "");
      const meres p = futtat({program}, fajl + "\n");
      wc.mp = std::min(wc.mp, w.mp);
      if (p.mp < prog.mp) prog = p;
      prog.csucsKB = std::max(prog.csucsKB, p.csucsKB);
      if (p.osszeg != vart) prog.osszeg = p.osszeg;
    }
    const bool jo = prog.osszeg == vart;
    mindJo = mindJo && jo;
    const char* nev = g.forma == generalas::usr    ? "usr"
                      : g.forma == generalas::lanc ? "chain"
                                                   : "wide";
    const double mb = static_cast<double>(bajt) / 1e6;
    std::printf("%-7s %10llu %8.1f %9.3f %9.3f %7.1f %8.1f %8.0f  %s\n", nev,
                static_cast<unsigned long long>(g.bejegyzesek), mb, wc.mp, prog.mp, prog.mp / wc.mp,
                static_cast<double>(prog.csucsKB) * 1024 / static_cast<double>(g.bejegyzesek),
                mb / prog.mp, jo ? "same" : "DIFFERS");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(mappa);
  return mindJo ? 0 : 1;
}
