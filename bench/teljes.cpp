// Whole-program benchmark: runs the real executable on generated descriptions, its output going to
// a pipe, alternately with another command on the same file: `wc -l`, or an earlier build of the
// program. Prints for each the median wall times, their ratio, the peak memory per entry of both
// builds and the throughput. Every output of a build is also checked, by checksum, against the
// report of a tree that the reference loader built from the same description.
//
//   teljes PROGRAM [MAX_ENTRIES [REPEATS [EARLIER_PROGRAM]]]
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
#include "jelentes.h"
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

// Runs `argv` with `be` on standard input, reading and summing its standard output. What it says
// on standard error (such as that a total is shown modulo 2^32) is not kept; a status other than
// 0 ends the benchmark.
meres futtat(std::vector<std::string> argv, const std::string& be) {
  int bePipe[2], kiPipe[2];
  if (pipe2(bePipe, O_CLOEXEC) != 0 || pipe2(kiPipe, O_CLOEXEC) != 0) std::exit(2);
  posix_spawn_file_actions_t m;
  posix_spawn_file_actions_init(&m);
  posix_spawn_file_actions_adddup2(&m, bePipe[0], 0);
  posix_spawn_file_actions_adddup2(&m, kiPipe[1], 1);
  posix_spawn_file_actions_addopen(&m, 2, "/dev/null", O_WRONLY, 0);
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
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", args[0], st);
    std::exit(2);
  }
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
  jelentes(fs, ki);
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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median time, the largest peak and whether every output was right, of one command's runs.
struct osszesites {
  std::vector<double> idok;
  long csucsKB = 0;
  bool jo = true;

  void hozzaad(const meres& m, std::uint64_t vart) {
    idok.push_back(m.mp);
    csucsKB = std::max(csucsKB, m.csucsKB);
    jo = jo && m.osszeg == vart;
  }
  double bajtPerBejegyzes(std::uint64_t n) const {
    return static_cast<double>(csucsKB) * 1024 / static_cast<double>(n);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [MAX_ENTRIES [REPEATS [EARLIER_PROGRAM]]]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::uint64_t legtobb = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10'000'000;
  const int ismetles = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string korabbi = argc > 4 ? argv[4] : "";
  const auto mappa =
      std::filesystem::temp_directory_path() / ("fajlrendszer-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(mappa);

  std::vector<generalas> esetek;
  for (std::uint64_t n = 1000; n <= legtobb; n *= 10) esetek.push_back({.bejegyzesek = n});
  esetek.push_back({.forma = generalas::lanc, .bejegyzesek = legtobb});
  esetek.push_back({.forma = generalas::szeles, .bejegyzesek = legtobb});

  std::printf("%-7s %10s %8s %9s %9s %7s %9s %9s %8s  %s\n", "shape", "entries", "MB",
              korabbi.empty() ? "wc -l s" : "before s", "prog s", "ratio", "before B", "B/entry",
              "MB/s", "output");
  bool mindJo = true;
  for (const generalas& g : esetek) {
    const std::string fajl = (mappa / "leiras.txt").string();
    const auto [bajt, vart] = elokeszit(g, fajl);
    // Measured alternately, so that both see the same machine.
    osszesites masik, prog;
    for (int i = 0; i < ismetles; ++i) {
      if (korabbi.empty()) {
        masik.hozzaad(futtat({"wc", "-l", fajl}, ""), 0);
      } else {
        masik.hozzaad(futtat({korabbi}, fajl + "\n"), vart);
      }
      prog.hozzaad(futtat({program}, fajl + "\n"), vart);
    }
    const bool jo = prog.jo && (korabbi.empty() || masik.jo);
    mindJo = mindJo && jo;
    const char* nev = g.forma == generalas::usr    ? "usr"
                      : g.forma == generalas::lanc ? "chain"
                                                   : "wide";
    const double mb = static_cast<double>(bajt) / 1e6;
    const double elotte = median(masik.idok), most = median(prog.idok);
    char elotteB[16] = "-";
    if (!korabbi.empty()) {
      std::snprintf(elotteB, sizeof elotteB, "%.1f", masik.bajtPerBejegyzes(g.bejegyzesek));
    }
    std::printf("%-7s %10llu %8.1f %9.3f %9.3f %7.2f %9s %9.1f %8.0f  %s\n", nev,
                static_cast<unsigned long long>(g.bejegyzesek), mb, elotte, most, most / elotte,
                elotteB, prog.bajtPerBejegyzes(g.bejegyzesek), mb / most, jo ? "same" : "DIFFERS");
    std::fflush(stdout);
  }
  std::filesystem::remove_all(mappa);
  return mindJo ? 0 : 1;
}
