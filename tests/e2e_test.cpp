// The real program, run as a user or a client would run it: a description on disk, an answer on
// standard input, and standard output, standard error and the exit status compared exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CIMTER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CIMTER_SANITIZER 1
#endif
#endif

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

const std::string fejlec = "Fajlrendszer\nMelyik fajlbol toltsem fel a fajlrendszert:";

struct futas {
  std::string ki, hiba;
  int allapot = -1;
};

// What the program's standard output is: a pipe read by the test, closed, or a given descriptor.
constexpr int kimenetCso = -2;
constexpr int kimenetZarva = -1;

// Runs the program with `be` on standard input. `elotte` are words put before the program, such as
// a command that runs it, `kornyezet` are settings added to its environment, and `argumentumok`
// its arguments.
futas futtat(const std::string& be, int kimenetFd = kimenetCso,
             std::vector<std::string> elotte = {}, std::vector<std::string> kornyezet = {},
             const std::vector<std::string>& argumentumok = {}) {
  int bePipe[2], kiPipe[2], hibaPipe[2];
  EXPECT_EQ(pipe2(bePipe, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(kiPipe, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(hibaPipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t m;
  posix_spawn_file_actions_init(&m);
  posix_spawn_file_actions_adddup2(&m, bePipe[0], 0);
  if (kimenetFd == kimenetZarva) {
    posix_spawn_file_actions_addclose(&m, 1);
  } else {
    posix_spawn_file_actions_adddup2(&m, kimenetFd >= 0 ? kimenetFd : kiPipe[1], 1);
  }
  posix_spawn_file_actions_adddup2(&m, hibaPipe[1], 2);
  elotte.push_back(PROGRAM);
  elotte.insert(elotte.end(), argumentumok.begin(), argumentumok.end());
  std::vector<char*> argv;
  for (std::string& a : elotte) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** e = environ; *e != nullptr; ++e) kornyezet.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : kornyezet) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  EXPECT_EQ(posix_spawnp(&pid, argv[0], &m, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&m);
  close(bePipe[0]);
  close(kiPipe[1]);
  close(hibaPipe[1]);
  std::thread iro([&] {
    signal(SIGPIPE, SIG_IGN);
    (void)!write(bePipe[1], be.data(), be.size());
    close(bePipe[1]);
  });
  futas f;
  pollfd p[2] = {{kiPipe[0], POLLIN, 0}, {hibaPipe[0], POLLIN, 0}};
  std::string* cel[2] = {&f.ki, &f.hiba};
  for (int nyitva = 2; nyitva > 0;) {
    poll(p, 2, -1);
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      char puffer[65536];
      const ssize_t n = read(p[i].fd, puffer, sizeof puffer);
      if (n > 0) {
        cel[i]->append(puffer, static_cast<std::size_t>(n));
      } else {
        close(p[i].fd);
        p[i].fd = -1;
        --nyitva;
      }
    }
  }
  iro.join();
  int st;
  waitpid(pid, &st, 0);
  f.allapot = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return f;
}

// Everything that `fd` gives until it ends.
std::string mindetOlvas(int fd) {
  std::string s;
  char puffer[65536];
  for (ssize_t n; (n = read(fd, puffer, sizeof puffer)) > 0;)
    s.append(puffer, static_cast<std::size_t>(n));
  return s;
}

std::string olvas(const fs::path& p) {
  std::ifstream be(p, std::ios::binary);
  std::stringstream s;
  s << be.rdbuf();
  return s.str();
}

class E2E : public testing::Test {
 protected:
  void SetUp() override {
    _mappa =
        fs::temp_directory_path() / ("fajlrendszer-e2e-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(_mappa);
  }
  void TearDown() override { fs::remove_all(_mappa); }

  std::string leiras(const std::string& tartalom) {
    const fs::path p = _mappa / "leiras.txt";
    std::ofstream(p, std::ios::binary) << tartalom;
    return p.string();
  }

  fs::path _mappa;
};

const std::string peldaKimenet = olvas(fs::path(FIXTURES) / "example.out");

// A description of 3 MB: many times the output's buffer, and many of the reader's blocks.
const std::string& nagyLeiras() {
  static const std::string nagy = [] {
    std::string s;
    while (s.size() < 3'000'000) s += "F fajl 1234\n";
    return s;
  }();
  return nagy;
}
const std::string pelda = std::string(EXAMPLES) + "/tree.txt";

TEST_F(E2E, APeldaLeiras) {
  const futas f = futtat(pelda + "\n");
  EXPECT_EQ(f.ki, peldaKimenet);
  EXPECT_EQ(f.hiba, "");
  EXPECT_EQ(f.allapot, 0);
}

// What the program asks a pipe that it reads or writes through to hold.
constexpr int nagyCso = 1 << 20;

// Whether a pipe of that size is something that a program must ask this system for, and is
// granted.
bool nagyCsoKerheto() {
  int proba[2];
  if (pipe2(proba, O_CLOEXEC) != 0) return false;
  const bool kell = fcntl(proba[0], F_GETPIPE_SZ) < nagyCso;
  const bool megadja = fcntl(proba[0], F_SETPIPE_SZ, nagyCso) >= 0;
  close(proba[0]);
  close(proba[1]);
  return kell && megadja;
}
constexpr const char* nagyCsoNelkul =
    "this system does not grant a pipe of 1 MiB, or gives one by default";

// Into a pipe the program asks for a pipe of 1 MiB, so that a long report does not wake its reader
// for every block; what it writes is the same.
TEST_F(E2E, NagyobbCso) {
  if (!nagyCsoKerheto()) GTEST_SKIP() << nagyCsoNelkul;
  int cso[2];
  ASSERT_EQ(pipe2(cso, O_CLOEXEC), 0);
  const futas f = futtat(pelda + "\n", cso[1]);
  close(cso[1]);
  EXPECT_GE(fcntl(cso[0], F_GETPIPE_SZ), nagyCso);
  const std::string ki = mindetOlvas(cso[0]);
  close(cso[0]);
  EXPECT_EQ(ki, peldaKimenet);
  EXPECT_EQ(f.allapot, 0);
}

// A file named on the command line answers the question: the output is what answering it gives,
// and standard input is not read. `-` is standard input, also after `--`, which lets a name start
// with a dash.
TEST_F(E2E, Argumentumok) {
  const fs::path furcsa = _mappa / "egy n\xe9v \xff.txt";
  fs::copy_file(pelda, furcsa);
  fs::copy_file(pelda, _mappa / "-x");
  const std::string nincs = (_mappa / "nincs \xff").string();
  struct eset {
    std::vector<std::string> argumentumok;
    std::string be, ki, hiba;
    int allapot;
  };
  const std::string tipp = "\nTry 'fajlrendszer --help' for more information.\n";
  const eset esetek[] = {
      {{pelda}, "nincs-ilyen\n", peldaKimenet, "", 0},
      {{"-"}, olvas(pelda), peldaKimenet, "", 0},
      {{"--", "-"}, olvas(pelda), peldaKimenet, "", 0},
      {{furcsa.string()}, "", peldaKimenet, "", 0},
      {{"--", "-x"}, "", peldaKimenet, "", 0},
      {{nincs},
       "",
       fejlec + "Problema van " + nincs + " fajllal\n",
       "fajlrendszer: '" + _mappa.string() + "/nincs '$'\\377': No such file or directory\n",
       1},
      {{""},
       pelda + "\n",
       fejlec + "Problema van  fajllal\n",
       "fajlrendszer: no file name was given\n",
       1},
      {{"-"},
       "F a 1\nF b\n",
       futtat(leiras("F a 1\nF b\n") + "\n").ki,
       "Hibas bejegyzes a(z) - fajl 2. soraban, a beolvasas itt megallt\n",
       0},
      {{"-x"}, "", "", "fajlrendszer: option '-x' goes with '--describe'" + tipp, 2},
      {{"-d"}, "", "", "fajlrendszer: option requires an argument -- 'd'" + tipp, 2},
      {{"--describe"}, "", "", "fajlrendszer: option '--describe' requires an argument" + tipp, 2},
      {{"--help=1"}, "", "", "fajlrendszer: option '--help' doesn't allow an argument" + tipp, 2},
      {{pelda, "--describe", "."}, "", "", "fajlrendszer: extra operand '" + pelda + "'" + tipp, 2},
      {{"-d", ".", "--describe=."},
       "",
       "",
       "fajlrendszer: option '--describe' is given only once" + tipp,
       2},
      {{"--describe=.", "a"}, "", "", "fajlrendszer: extra operand 'a'" + tipp, 2},
      {{"-y"}, "", "", "fajlrendszer: invalid option -- 'y'" + tipp, 2},
      {{"-x\033"}, "", "", "fajlrendszer: invalid option -- $'\\033'" + tipp, 2},
      {{"--versions"}, "", "", "fajlrendszer: unrecognized option '--versions'" + tipp, 2},
      {{"--h"},
       "",
       "",
       "fajlrendszer: option '--h' is ambiguous; possibilities: '--hard-links-once' '--help'" +
           tipp,
       2},
      {{"--exclude=a"},
       "",
       "",
       "fajlrendszer: option '--exclude' goes with '--describe'" + tipp,
       2},
      {{pelda, pelda}, "", "", "fajlrendszer: extra operand '" + pelda + "'" + tipp, 2},
      {{"-", "--", "a"}, "", "", "fajlrendszer: extra operand 'a'" + tipp, 2},
      // Options the way getopt reads them: bundled, with an attached argument, by a unique start
      // of a long name, and after the operand.
      {{"-qxd", "-"}, "", "", "fajlrendszer: -: No such file or directory\n", 1},
      {{"-d-", "-q"}, "", "", "fajlrendszer: -: No such file or directory\n", 1},
      {{"--desc", "-", "--qu"}, "", "", "fajlrendszer: -: No such file or directory\n", 1},
      {{"--describe=-"}, "", "", "fajlrendszer: -: No such file or directory\n", 1},
      {{"--d=-", "--one"}, "", "", "fajlrendszer: -: No such file or directory\n", 1},
      // Sizes 64 bits wide, asked for after the operand by the start of the option's name.
      {{"-", "--wi"},
       "F a 5000000000\n",
       "Fajlrendszer\nMelyik fajlbol toltsem fel a fajlrendszert:\nFokonyvtar tartalomjegyzek:\n"
       "Directory neve: \\\nTartalma:\nF a\t5000000000\nKonyvtar neve:\\\n"
       "Alkonyvtarak szama: 0\nFajlok szama: 1 osszmeretuk: 5000000000\n\n"
       "Fokonyvtar merete: 5000000000\n\n*****TESZT: \\ konyvtar total merete=5000000000\n"
       "Fajlrendszer teljes merete (alkonyvtarakkal egyutt): 5000000000\n",
       "",
       0},
  };
  for (const eset& e : esetek) {
    SCOPED_TRACE(testing::PrintToString(e.argumentumok));
    const futas f = futtat(e.be, kimenetCso, {"env", "-C", _mappa.string()}, {}, e.argumentumok);
    EXPECT_EQ(f.ki, e.ki);
    EXPECT_EQ(f.hiba, e.hiba);
    EXPECT_EQ(f.allapot, e.allapot);
  }
}
TEST_F(E2E, SugoEsVerzio) {
  for (const char* opcio : {"-h", "--help", "--he", "-qh"}) {
    const futas f = futtat("", kimenetCso, {}, {}, {opcio, "nincs-ilyen"});
    EXPECT_EQ(f.ki.rfind("Usage: fajlrendszer [OPTION]... [FILE]\n", 0), 0u) << f.ki;
    EXPECT_NE(f.ki.find("Exit status:"), std::string::npos);
    EXPECT_EQ(f.hiba, "");
    EXPECT_EQ(f.allapot, 0);
  }
  for (const char* opcio : {"-V", "--version", "--vers"}) {
    const futas f = futtat("", kimenetCso, {}, {}, {opcio});
    EXPECT_EQ(f.ki.rfind("fajlrendszer " FAJLRENDSZER_VERSION "\n", 0), 0u) << f.ki;
    EXPECT_NE(f.ki.find("MIT License"), std::string::npos);
    EXPECT_EQ(f.hiba, "");
    EXPECT_EQ(f.allapot, 0);
  }
}

TEST_F(E2E, CsakAzElsoSzotOlvassa) {
  const futas f = futtat("\n\n  \t" + pelda + " masik szo\nmeg egy sor\n");
  EXPECT_EQ(f.ki, peldaKimenet);
  EXPECT_EQ(f.allapot, 0);
}

struct eset {
  const char* nev;
  std::string leiras;
  std::string ki;  // after the banner and the prompt
  std::string hiba;
};

const std::string uresFa =
    "\nFokonyvtar tartalomjegyzek:\nDirectory neve: \\\nTartalma:\nKonyvtar neve:\\\n"
    "Alkonyvtarak szama: 0\nFajlok szama: 0 osszmeretuk: 0\n\nFokonyvtar merete: 0\n"
    "\n*****TESZT: \\ konyvtar total merete=0\n"
    "Fajlrendszer teljes merete (alkonyvtarakkal egyutt): 0\n";

// Longer than the output buffer, so its listing line and trace line cannot be put together in it.
const std::string hosszuNev(100'000, 'h');

const eset esetek[] = {
    {"ures", "", uresFa, ""},
    {"hosszuNev", "D " + hosszuNev + " # " + hosszuNev + " F f 7\n",
     "\nFokonyvtar tartalomjegyzek:\nDirectory neve: \\\nTartalma:\nD " + hosszuNev +
         "\nKonyvtar neve:\\\nAlkonyvtarak szama: 1\nFajlok szama: 0 osszmeretuk: 0\n\n"
         "Fokonyvtar merete: 0\n\n*****TESZT: " +
         hosszuNev +
         " konyvtar total merete=7\n\n*****TESZT: \\ konyvtar total merete=7\n"
         "Fajlrendszer teljes merete (alkonyvtarakkal egyutt): 7\n",
     ""},
    {"csakSzokoz", " \n\t\n", uresFa, ""},
    {"negyzetMeret", "D a # a F big 2147483653\nF x 1\n",
     "\nFokonyvtar tartalomjegyzek:\nDirectory neve: \\\nTartalma:\nD a\nKonyvtar neve:\\\n"
     "Alkonyvtarak szama: 1\nFajlok szama: 0 osszmeretuk: 0\n\nFokonyvtar merete: 0\n"
     "\n*****TESZT: a konyvtar total merete=2147483654\n"
     "\n*****TESZT: \\ konyvtar total merete=2147483654\n"
     "Fajlrendszer teljes merete (alkonyvtarakkal egyutt): -2147483642\n",
     "fajlrendszer: the tree holds 2147483654 bytes; sizes of 2147483648 and more are shown "
     "negative (--wide shows them whole)\n"},
    {"moduloMeret", "F a 4000000000\nF b 4000000000\n",
     "\nFokonyvtar tartalomjegyzek:\nDirectory neve: \\\nTartalma:\nF a\t-294967296\n"
     "F b\t-294967296\nKonyvtar neve:\\\nAlkonyvtarak szama: 0\n"
     "Fajlok szama: 2 osszmeretuk: -589934592\n\nFokonyvtar merete: -589934592\n"
     "\n*****TESZT: \\ konyvtar total merete=3705032704\n"
     "Fajlrendszer teljes merete (alkonyvtarakkal egyutt): -589934592\n",
     "fajlrendszer: the root's files hold 8000000000 bytes; sizes of 4294967296 and more are "
     "shown modulo 2^32 (--wide shows them whole)\n"
     "fajlrendszer: the tree holds 8000000000 bytes; sizes of 4294967296 and more are shown "
     "modulo 2^32 (--wide shows them whole)\n"},
    {"hibasMeret", "F a 1\nF b 2\n\nF c x\nF d 4\n",
     "\nFokonyvtar tartalomjegyzek:\nDirectory neve: \\\nTartalma:\nF a\t1\nF b\t2\nF c\t0\n"
     "Konyvtar neve:\\\nAlkonyvtarak szama: 0\nFajlok szama: 3 osszmeretuk: 3\n\n"
     "Fokonyvtar merete: 3\n\n*****TESZT: \\ konyvtar total merete=3\n"
     "Fajlrendszer teljes merete (alkonyvtarakkal egyutt): 3\n",
     "Hibas bejegyzes a(z) @ fajl 4. soraban, a beolvasas itt megallt\n"},
    {"csonka", "F a 5\nD\n",
     "\nFokonyvtar tartalomjegyzek:\nDirectory neve: \\\nTartalma:\nF a\t5\nD a\n"
     "Konyvtar neve:\\\nAlkonyvtarak szama: 1\nFajlok szama: 1 osszmeretuk: 5\n\n"
     "Fokonyvtar merete: 5\n\n*****TESZT: a konyvtar total merete=0\n"
     "\n*****TESZT: \\ konyvtar total merete=5\nFajlrendszer teljes merete (alkonyvtarakkal "
     "egyutt): 5\n",
     "Hibas bejegyzes a(z) @ fajl 2. soraban, a beolvasas itt megallt\n"},
};

TEST_F(E2E, Leirasok) {
  for (const eset& e : esetek) {
    SCOPED_TRACE(e.nev);
    const std::string nev = leiras(e.leiras);
    const futas f = futtat(nev + "\n");
    EXPECT_EQ(f.ki, fejlec + e.ki);
    const auto at = e.hiba.find('@');
    EXPECT_EQ(f.hiba, at == std::string::npos ? e.hiba
                                              : e.hiba.substr(0, at) + nev + e.hiba.substr(at + 1));
    EXPECT_EQ(f.allapot, 0);
  }
}

// A description that cannot be opened: the message on standard output, and on standard error the
// reason, in the form the system's tools give it.
TEST_F(E2E, NemMegnyithatoNevek) {
  const std::string mappa = _mappa.string();
  const std::string tiltott = leiras("F a 1\n");
  ASSERT_EQ(chmod(tiltott.c_str(), 0), 0);
  struct nevOka {
    std::string nev, ok;
    std::string be = {};  // the answer, where it is not the name and a line end
  };
  std::vector<nevOka> nevek = {
      {"nincs-ilyen-fajl.txt", "nincs-ilyen-fajl.txt: No such file or directory"},
      {"", "no file name was given"},
      {"", "no file name was given", " \n\t"},
      {mappa, mappa + ": Is a directory"},
      {pelda + "\0x"s, "'" + pelda + "'$'\\000''x': a file name cannot hold a NUL byte"},
  };
  // The superuser may read a file that no one may.
  if (geteuid() != 0) nevek.push_back({tiltott, tiltott + ": Permission denied"});
  for (const nevOka& e : nevek) {
    SCOPED_TRACE(testing::PrintToString(e.nev));
    const futas f = futtat(e.be.empty() && !e.nev.empty() ? e.nev + "\n" : e.be);
    EXPECT_EQ(f.ki, fejlec + "Problema van " + e.nev + " fajllal\n");
    EXPECT_EQ(f.hiba, "fajlrendszer: " + e.ok + "\n");
    EXPECT_EQ(f.allapot, 1);
  }
}

// A real directory described and loaded back: names that the format cannot hold, a symbolic link,
// an empty directory, a sparse file of more than 4 GiB and a chain of directories whose path is far
// longer than the system's limit, described on a small stack. Every directory has its trace line,
// and the total is that of every entry that is not a directory, modulo 2^32.
TEST_F(E2E, ValodiMappaLeirasa) {
  const fs::path fa = _mappa / "fa";
  fs::create_directories(fa / "new\nline");
  fs::create_directories(fa / "ures");
  std::uint64_t osszeg = 0;
  const auto fajl = [&](const fs::path& p, std::uint64_t meret) {
    std::ofstream(p, std::ios::binary) << std::string(meret, 'x');
    osszeg += meret;
  };
  fajl(fa / "a b", 10);
  fajl(fa / "tab\there", 3);
  fajl(fa / "new\nline" / "x", 7);
  fajl(fa / "\xff\xfe", 5);
  fs::create_directory_symlink("ures", fa / "link");
  osszeg += 4;
  // More entries than one read of a directory takes, of many lengths, so that a read ends at many
  // places in the buffer; and more than one thread looks at alone.
  fs::create_directories(fa / "zsok");
  for (int i = 0; i < 5000; ++i) {
    fajl(fa / "zsok" / (std::to_string(i) + std::string(static_cast<std::size_t>(i % 61), 'n')), 1);
  }
  const std::uint64_t ritka = (std::uint64_t{5} << 30) + 123;
  fajl(fa / "ritka", 0);
  fs::resize_file(fa / "ritka", ritka);
  osszeg += ritka;
  constexpr int melyseg = 3000;
  {
    int fd = open(fa.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < melyseg; ++i) {
      ASSERT_EQ(mkdirat(fd, "lanc", 0755), 0);
      const int kovetkezo = openat(fd, "lanc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = kovetkezo;
      ASSERT_GE(fd, 0);
    }
    const int f = openat(fd, "mely", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(write(f, "0123456789A", 11), 11);
    osszeg += 11;
    close(f);
    close(fd);
  }

  // A stack of 64 KiB holds no recursion as deep as the chain.
  const futas leiras =
      futtat("", kimenetCso, {"prlimit", "--stack=65536"}, {}, {"--describe", fa.string()});
  const std::string elol = fa.string() + "/";
  const std::string nevben = ": name written with '?' for whitespace\n";
  // Every name quoted, each message on a line of its own.
  EXPECT_EQ(leiras.hiba, "fajlrendszer: '" + elol + "a b'" + nevben + "fajlrendszer: '" + elol +
                             "new'$'\\n''line'" + nevben + "fajlrendszer: " + elol +
                             "ritka: size " + std::to_string(ritka) +
                             " written modulo 2^32 (--wide writes it whole)\n" + "fajlrendszer: '" +
                             elol + "tab'$'\\t''here'" + nevben);
  EXPECT_EQ(futtat("", kimenetCso, {}, {}, {"-q", "-d", fa.string()}).hiba, "");
  EXPECT_EQ(leiras.allapot, 0);
  // Byte order within a directory, then each directory's section in the order of its record.
  const std::string eleje =
      "F a?b 10\nD lanc\nF link 4\nD new?line\nF ritka 1073741947\nF tab?here 3\nD ures\n"
      "D zsok\nF \xff\xfe 5\n# lanc\nD lanc\n# new?line\nF x 7\n# ures\n# zsok\nF 0 1\n"
      "F 1000" +
      std::string(1000 % 61, 'n') + " 1\n";
  EXPECT_EQ(leiras.ki.substr(0, eleje.size()), eleje);
  EXPECT_EQ(futtat("", kimenetCso, {}, {}, {"-d", fa.string()}).ki, leiras.ki);

  // Written modulo 2^32, the sizes sum to what the report shows.
  const futas jelentes = futtat(leiras.ki, kimenetCso, {}, {}, {"-"});
  EXPECT_EQ(jelentes.hiba, "");
  EXPECT_EQ(jelentes.allapot, 0);
  std::size_t nyomok = 0;
  for (std::size_t i = 0; (i = jelentes.ki.find("*****TESZT: ", i)) != std::string::npos; ++i) {
    ++nyomok;
  }
  EXPECT_EQ(nyomok, 1 + 3 + melyseg);  // the root, new?line, ures and zsok, the chain
  const auto teljes = static_cast<std::int32_t>(static_cast<std::uint32_t>(osszeg));
  const auto vege = [](const std::string& ki) {
    return ki.substr(ki.rfind("\n\n*****TESZT: \\ "));
  };
  EXPECT_EQ(vege(jelentes.ki), "\n\n*****TESZT: \\ konyvtar total merete=" +
                                   std::to_string(static_cast<std::uint32_t>(osszeg)) +
                                   "\nFajlrendszer teljes merete (alkonyvtarakkal egyutt): " +
                                   std::to_string(teljes) + "\n");

  // 64 bits wide, the size is written whole and the round trip reports the tree's exact total.
  const futas szeles = futtat("", kimenetCso, {}, {}, {"-q", "--wide", "--describe", fa.string()});
  EXPECT_EQ(szeles.allapot, 0);
  EXPECT_NE(szeles.ki.find("\nF ritka " + std::to_string(ritka) + "\n"), std::string::npos);
  EXPECT_EQ(futtat("", kimenetCso, {}, {}, {"-wd", fa.string()}).hiba,
            leiras.hiba.substr(0, leiras.hiba.find("fajlrendszer: " + elol + "ritka")) +
                leiras.hiba.substr(leiras.hiba.find("fajlrendszer: '" + elol + "tab")));
  const futas szelesen = futtat(szeles.ki, kimenetCso, {}, {}, {"-w", "-"});
  EXPECT_EQ(szelesen.hiba, "");
  EXPECT_EQ(szelesen.allapot, 0);
  EXPECT_NE(szelesen.ki.find("\nFokonyvtar merete: " + std::to_string(ritka + 22) + "\n"),
            std::string::npos);
  EXPECT_EQ(vege(szelesen.ki),
            "\n\n*****TESZT: \\ konyvtar total merete=" + std::to_string(osszeg) +
                "\nFajlrendszer teljes merete (alkonyvtarakkal egyutt): " + std::to_string(osszeg) +
                "\n");
  // GNU rm takes down a tree of any depth; the fixture's removal works by paths.
  ASSERT_EQ(std::system(("rm -rf '" + fa.string() + "'").c_str()), 0);
}

// Several directories too large for one thread in one batch, of different sizes, their entries
// looked at by every thread in turn: each entry keeps its own size, in byte order of its name.
TEST_F(E2E, ValodiMappaNagyKonyvtarai) {
  const fs::path fa = _mappa / "fa";
  const std::string nevek = "abc";
  const int darab[] = {1100, 3000, 1500};
  std::string vart;
  for (std::size_t k = 0; k < nevek.size(); ++k) vart += std::string("D ") + nevek[k] + "\n";
  for (std::size_t k = 0; k < nevek.size(); ++k) {
    const fs::path d = fa / std::string(1, nevek[k]);
    fs::create_directories(d);
    vart += std::string("# ") + nevek[k] + "\n";
    for (int i = 0; i < darab[k]; ++i) {
      char nev[16];
      std::snprintf(nev, sizeof nev, "f%05d", i);
      const std::size_t meret = (static_cast<std::size_t>(i) * 7 + k) % 101;
      std::ofstream(d / nev, std::ios::binary) << std::string(meret, 'x');
      vart += std::string("F ") + nev + " " + std::to_string(meret) + "\n";
    }
  }
  const futas f = futtat("", kimenetCso, {}, {}, {"-d", fa.string()});
  EXPECT_EQ(f.hiba, "");
  EXPECT_EQ(f.allapot, 0);
  EXPECT_TRUE(f.ki == vart);
}

// What keeps a directory from being described: it is not there, or not a directory, and nothing is
// written; a directory below it cannot be read, and it is described as empty; the output cannot be
// written. A directory on another file system is described as empty with -x.
TEST_F(E2E, ValodiMappaHibai) {
  const fs::path fa = _mappa / "fa";
  fs::create_directories(fa / "titkos");
  fs::create_directories(fa / "csatolt");
  std::ofstream(fa / "titkos" / "z", std::ios::binary) << "z";
  std::ofstream(fa / "csatolt" / "y", std::ios::binary) << "y";
  const std::string nincs = (_mappa / "nincs").string(), fajl = (fa / "titkos" / "z").string();
  struct hibaEset {
    std::vector<std::string> elotte, argumentumok;
    std::string ki, hiba;
    int allapot;
  };
  std::vector<hibaEset> hibak = {
      {{}, {"-d", nincs}, "", "fajlrendszer: " + nincs + ": No such file or directory\n", 1},
      {{}, {"-d", fajl}, "", "fajlrendszer: " + fajl + ": Not a directory\n", 1},
      {{}, {"-d", fa.string()}, "D csatolt\nD titkos\n# csatolt\nF y 1\n# titkos\nF z 1\n", "", 0},
  };
  // A file system mounted on `csatolt` in a mount namespace of the program's own.
  const std::vector<std::string> csatolva = {
      "unshare",  "-rm", "sh", "-c", "mount -t tmpfs none \"$0/csatolt\" && exec \"$@\"",
      fa.string()};
  const bool csatolhato = futtat("", kimenetCso, csatolva, {}, {"--version"}).allapot == 0;
  if (csatolhato) {
    hibak.push_back({csatolva,
                     {"-x", "-d", fa.string()},
                     "D csatolt\nD titkos\n# csatolt\n# titkos\nF z 1\n",
                     "",
                     0});
    hibak.push_back({csatolva,
                     {"-d", fa.string()},
                     "D csatolt\nD titkos\n# csatolt\n# titkos\nF z 1\n",
                     "",
                     0});
  }
  for (const hibaEset& e : hibak) {
    SCOPED_TRACE(testing::PrintToString(e.elotte) + testing::PrintToString(e.argumentumok));
    const futas f = futtat("", kimenetCso, e.elotte, {}, e.argumentumok);
    EXPECT_EQ(f.ki, e.ki);
    EXPECT_EQ(f.hiba, e.hiba);
    EXPECT_EQ(f.allapot, e.allapot);
  }
  // The superuser reads any directory, so the program runs as nobody where the test is root.
  fs::permissions(fa / "titkos", fs::perms::none);
  std::vector<std::string> senki;
  if (geteuid() == 0) senki = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const futas tiltott = futtat("", kimenetCso, senki, {}, {"-d", fa.string() + "/"});
  EXPECT_EQ(tiltott.ki, "D csatolt\nD titkos\n# csatolt\nF y 1\n# titkos\n");
  EXPECT_EQ(tiltott.hiba, "fajlrendszer: " + fa.string() + "/titkos: Permission denied\n");
  EXPECT_EQ(tiltott.allapot, 1);
  fs::permissions(fa / "titkos", fs::perms::owner_all);
  const futas f = futtat("", kimenetZarva, {}, {}, {"-d", fa.string()});
  EXPECT_EQ(f.hiba, "Nem sikerult irni a szabvanyos kimenetre: Bad file descriptor\n");
  EXPECT_EQ(f.allapot, 1);
  if (!csatolhato) GTEST_SKIP() << "no mount namespace here for the file system that -x skips";
}

// More branches pending at once than descriptors to keep them open: the same bytes with 16
// descriptors as with many; hard links counted once where asked, so that the total is du's; names
// left out by pattern, and their directories never read.
TEST_F(E2E, ValodiMappaKorlatokkal) {
  const fs::path fa = _mappa / "fa";
  for (int i = 0; i < 30; ++i) {
    fs::path p = fa / ("ag" + std::to_string(i));
    for (int j = 0; j < 20; ++j, p /= "d") {
      fs::create_directories(p);
      std::ofstream(p / "f", std::ios::binary) << std::string(static_cast<std::size_t>(j), 'x');
    }
  }
  const std::vector<std::string> argumentumok = {"-d", fa.string()};
  const futas bo = futtat("", kimenetCso, {}, {}, argumentumok);
  ASSERT_EQ(bo.allapot, 0);
  // Also where descriptors the program did not count on are open, so that opening one fails and
  // those kept are given back.
  for (const std::vector<std::string>& elotte :
       {std::vector<std::string>{"prlimit", "--nofile=16"},
        std::vector<std::string>{
            "prlimit", "--nofile=16", "sh", "-c",
            "exec 3</dev/null 4<&3 5<&3 6<&3 7<&3 8<&3 9<&3; exec \"$0\" \"$@\""}}) {
    SCOPED_TRACE(testing::PrintToString(elotte));
    const futas szuk = futtat("", kimenetCso, elotte, {}, argumentumok);
    EXPECT_EQ(szuk.hiba, "");
    EXPECT_EQ(szuk.allapot, 0);
    EXPECT_TRUE(szuk.ki == bo.ki);
  }
  // Large directories, whose entries every thread looks at, more of them than there are
  // descriptors: those that cannot be opened are listed again on one thread, which must look at
  // their entries itself. With 24 descriptors there are two threads where there are two processors.
  const fs::path nagyok = _mappa / "nagyok";
  for (int i = 0; i < 16; ++i) {
    const fs::path d = nagyok / ("n" + std::to_string(i));
    fs::create_directories(d);
    for (int j = 0; j < 1030; ++j) std::ofstream(d / std::to_string(j), std::ios::binary) << "x";
  }
  const futas nagyBo = futtat("", kimenetCso, {}, {}, {"-d", nagyok.string()});
  ASSERT_EQ(nagyBo.allapot, 0);
  const futas nagySzuk =
      futtat("", kimenetCso,
             {"prlimit", "--nofile=24", "sh", "-c",
              "exec 3</dev/null 4<&3 5<&3 6<&3 7<&3 8<&3 9<&3; exec \"$0\" \"$@\""},
             {}, {"-d", nagyok.string()});
  EXPECT_EQ(nagySzuk.hiba, "");
  EXPECT_EQ(nagySzuk.allapot, 0);
  EXPECT_TRUE(nagySzuk.ki == nagyBo.ki);

  // One file under three names in three directories, another under two in one.
  const fs::path linkek = _mappa / "linkek";
  fs::create_directories(linkek / "a");
  fs::create_directories(linkek / "b");
  std::ofstream(linkek / "b" / "egy", std::ios::binary) << std::string(1000, 'e');
  fs::create_hard_link(linkek / "b" / "egy", linkek / "a" / "ketto");
  fs::create_hard_link(linkek / "b" / "egy", linkek / "harom");
  std::ofstream(linkek / "x", std::ios::binary) << "xyz";
  fs::create_hard_link(linkek / "x", linkek / "y");
  const futas egyszer =
      futtat("", kimenetCso, {}, {}, {"--hard-links-once", "-d", linkek.string()});
  EXPECT_EQ(egyszer.ki, "D a\nD b\nF harom 1000\nF x 3\nF y 0\n# a\nF ketto 0\n# b\nF egy 0\n");
  EXPECT_EQ(futtat("", kimenetCso, {}, {}, {"-d", linkek.string()}).ki,
            "D a\nD b\nF harom 1000\nF x 3\nF y 3\n# a\nF ketto 1000\n# b\nF egy 1000\n");
  // du counts each directory's own size too, which a description leaves out.
  const auto osszeg = [](const std::string& parancs) {
    std::FILE* p = popen(parancs.c_str(), "r");
    long long s = 0, n;
    while (std::fscanf(p, "%lld%*[^\n]", &n) == 1) s += n;
    pclose(p);
    return s;
  };
  const long long du = osszeg("du -s -b '" + linkek.string() + "'") -
                       osszeg("find '" + linkek.string() + "' -type d -printf '%s\n'");
  const futas jelentes = futtat(egyszer.ki, kimenetCso, {}, {}, {"-"});
  EXPECT_NE(jelentes.ki.find("\nFajlrendszer teljes merete (alkonyvtarakkal egyutt): " +
                             std::to_string(du) + "\n"),
            std::string::npos)
      << jelentes.ki;

  // An excluded directory that nobody may read: read, it would be an error.
  fs::create_directories(fa / "titkos");
  fs::permissions(fa / "titkos", fs::perms::none);
  std::ofstream(fa / "ag0" / "f.o", std::ios::binary) << "o";
  std::vector<std::string> senki;
  if (geteuid() == 0) senki = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const futas kihagyva =
      futtat("", kimenetCso, senki, {}, {"--exclude=titk*", "-d", fa.string(), "--exclude", "*.o"});
  EXPECT_EQ(kihagyva.hiba, "");
  EXPECT_EQ(kihagyva.allapot, 0);
  EXPECT_TRUE(kihagyva.ki == bo.ki);
  fs::permissions(fa / "titkos", fs::perms::owner_all);
}

// A tree that changes while it is described: entries created, removed and renamed, directories
// among them. Each description ends with status 0 or 1 and loads back whole.
TEST_F(E2E, ValodiMappaValtozikKozben) {
  const fs::path fa = _mappa / "fa";
  for (int i = 0; i < 40; ++i) {
    fs::create_directories(fa / std::to_string(i) / "al");
    for (int j = 0; j < 50; ++j) std::ofstream(fa / std::to_string(i) / std::to_string(j)) << "x";
  }
  std::atomic<bool> vege = false;
  std::thread valtoztato([&] {
    std::error_code h;
    for (unsigned k = 0; !vege; ++k) {
      const fs::path d = fa / std::to_string(k % 40);
      fs::rename(d / std::to_string(k % 50), d / ("uj" + std::to_string(k % 50)), h);
      fs::rename(d / ("uj" + std::to_string((k + 25) % 50)), d / std::to_string((k + 25) % 50), h);
      fs::remove_all(d / "al", h);
      fs::create_directories(d / "al" / std::to_string(k), h);
      std::ofstream(d / "al" / std::to_string(k) / "f") << "ff";
    }
  });
  for (int i = 0; i < 20; ++i) {
    const futas f = futtat("", kimenetCso, {}, {}, {"-d", fa.string()});
    EXPECT_TRUE(f.allapot == 0 || f.allapot == 1) << f.allapot << f.hiba;
    const futas vissza = futtat(f.ki, kimenetCso, {}, {}, {"-"});
    EXPECT_EQ(vissza.allapot, 0);
    EXPECT_EQ(vissza.hiba, "");
  }
  vege = true;
  valtoztato.join();
}

// The describer out of memory: the load's message and status 1, not an abort.
TEST_F(E2E, ValodiMappaCimterKorlat) {
#if CIMTER_SANITIZER
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  const fs::path fa = _mappa / "fa";
  fs::create_directories(fa);
  for (int i = 0; i < 100'000; ++i) {
    std::ofstream(fa / ("fajl-" + std::to_string(i) + std::string(40, 'n')), std::ios::binary);
  }
  const futas f =
      futtat("", kimenetCso, {"prlimit", "--as=30000000", "--core=0"}, {}, {"-d", fa.string()});
  EXPECT_EQ(f.ki, "");
  EXPECT_EQ(f.hiba, "Nincs eleg memoria a fajlrendszer felepitesehez\n");
  EXPECT_EQ(f.allapot, 1);
}

// The pipe that a description comes through is asked to hold 1 MiB too, so that its writer is not
// woken for every few pages. A write of 3 MB ends only once the program has read most of it, and
// so after it asked.
TEST_F(E2E, NagyobbBemenetiCso) {
  if (!nagyCsoKerheto()) GTEST_SKIP() << nagyCsoNelkul;
  const fs::path fifo = _mappa / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int meret = 0;
  std::thread iro([&] {
    const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string& l = nagyLeiras();
    for (std::size_t tol = 0; fd >= 0 && tol < l.size();) {
      const ssize_t n = write(fd, l.data() + tol, l.size() - tol);
      if (n <= 0) break;
      tol += static_cast<std::size_t>(n);
    }
    meret = fcntl(fd, F_GETPIPE_SZ);
    close(fd);
  });
  const futas f = futtat(fifo.string() + "\n");
  iro.join();
  EXPECT_EQ(f.allapot, 0);
  EXPECT_GE(meret, nagyCso);
}

TEST_F(E2E, FifoMintFajl) {
  const fs::path fifo = _mappa / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread iro([&] { std::ofstream(fifo, std::ios::binary) << olvas(pelda); });
  const futas f = futtat(fifo.string() + "\n");
  iro.join();
  EXPECT_EQ(f.ki, peldaKimenet);
  EXPECT_EQ(f.allapot, 0);
}

// A tree of 6 MB: many windows of the load, each cut into chunks for every thread, with sections
// that span chunks and windows.
const std::string& faLeiras() {
  static const std::string fa = [] {
    std::string s;
    std::vector<std::string> varo{"\\"};
    for (std::size_t i = 0; i < varo.size() && s.size() < 6'000'000; ++i) {
      if (i != 0) s += "# " + varo[i] + "\n";
      for (int j = 0; j < 40 + static_cast<int>(i % 700); ++j) {
        s += "F f" + std::to_string(j) + " " +
             std::to_string((i * 7 + static_cast<std::size_t>(j)) % 1000) + "\n";
      }
      for (int j = 0; j < (i < 2000 ? 3 : 0); ++j) {
        varo.push_back("d" + std::to_string(varo.size()));
        s += "D " + varo.back() + "\n";
      }
    }
    return s;
  }();
  return fa;
}

// The same report on every thread, on one processor, where no thread can be started, and from a
// FIFO whose writer hands the description over in uneven pieces with pauses between them.
TEST_F(E2E, SzalakNelkul) {
  const std::string nev = leiras(faLeiras());
  const futas vart = futtat(nev + "\n");
  ASSERT_EQ(vart.allapot, 0);
  ASSERT_EQ(vart.hiba, "");
  ASSERT_GT(vart.ki.size(), 100'000u);
  const futas egyen = futtat(nev + "\n", kimenetCso, {"taskset", "-c", "0"});
  EXPECT_EQ(egyen.allapot, 0);
  EXPECT_TRUE(egyen.ki == vart.ki);
  const futas szalNelkul = futtat(nev + "\n", kimenetCso, {}, {"LD_PRELOAD="s + SZAL_HIBA});
  EXPECT_EQ(szalNelkul.allapot, 0);
  EXPECT_EQ(szalNelkul.hiba, "");
  EXPECT_TRUE(szalNelkul.ki == vart.ki);

  const fs::path fifo = _mappa / "lassu";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread iro([&] {
    std::ofstream ki(fifo, std::ios::binary);
    const std::string& l = faLeiras();
    for (std::size_t tol = 0, i = 0; tol < l.size(); ++i) {
      const std::size_t n = std::min(l.size() - tol, std::size_t{1} << (i % 18));
      ki.write(l.data() + tol, static_cast<std::streamsize>(n)).flush();
      tol += n;
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const futas fifobol = futtat(fifo.string() + "\n");
  iro.join();
  EXPECT_EQ(fifobol.allapot, 0);
  EXPECT_TRUE(fifobol.ki == vart.ki);
}

// A pipe's length is not known, so its windows start small and grow as the description goes on,
// where a named file's are sized once from its length. Long enough for them to grow, the
// description gives the same report either way: a root of files, whose listing shows every byte
// that a window held over to the next.
TEST_F(E2E, HosszuCso) {
  std::string l;
  for (int i = 0; l.size() < 36'000'000; ++i) {
    l += "F f" + std::to_string(i) + " " + std::to_string(i % 100'000) + "\n";
  }
  const futas fajlbol = futtat(leiras(l) + "\n");
  ASSERT_EQ(fajlbol.allapot, 0);
  ASSERT_GT(fajlbol.ki.size(), 100'000u);
  const futas csobol = futtat(l, kimenetCso, {}, {}, {"-"});
  EXPECT_EQ(csobol.allapot, 0);
  EXPECT_TRUE(csobol.ki == fajlbol.ki);
}

// Also a report that fills the output's buffer many times.
TEST_F(E2E, IrasiHibak) {
  const std::string uzenet = "Nem sikerult irni a szabvanyos kimenetre: ";
  const int tele = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(tele, 0);
  const std::string& nagy = nagyLeiras();
  // An answer, and what standard error says before the failed write.
  const std::pair<std::string, std::string> valaszok[] = {
      {pelda + "\n", ""},
      {"nincs-ilyen\n", "fajlrendszer: nincs-ilyen: No such file or directory\n"},
      {leiras(nagy) + "\n", ""}};
  for (const auto& [be, elotte] : valaszok) {
    SCOPED_TRACE(be);
    futas f = futtat(be, tele);
    EXPECT_EQ(f.hiba, elotte + uzenet + "No space left on device\n");
    EXPECT_EQ(f.allapot, 1);
    f = futtat(be, kimenetZarva);
    EXPECT_EQ(f.hiba, elotte + uzenet + "Bad file descriptor\n");
    EXPECT_EQ(f.allapot, 1);
  }
  close(tele);
}

// A description that fails to read, at once or part way, from a file or from standard input, is
// never reported in part.
TEST_F(E2E, OlvasasiHibak) {
  const std::string nev = leiras(nagyLeiras());
  const struct {
    std::string be, nev;
    std::vector<std::string> argumentumok, kornyezet;
  } hibak[] = {
      {nev + "\n", nev, {}, {"OLVASASI_HIBA_UTAN=0"}},
      {nev + "\n", nev, {}, {"OLVASASI_HIBA_UTAN=10"}},
      {nev + "\n", nev, {}, {"OLVASASI_HIBA_UTAN=1500000"}},
      {nagyLeiras(), "-", {"-"}, {"OLVASASI_HIBA_UTAN=100000", "OLVASASI_HIBA_BEMENET=1"}},
  };
  for (const auto& e : hibak) {
    SCOPED_TRACE(testing::PrintToString(e.kornyezet));
    std::vector<std::string> kornyezet = e.kornyezet;
    kornyezet.push_back("LD_PRELOAD="s + OLVASASI_HIBA);
    kornyezet.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    const futas f = futtat(e.be, kimenetCso, {}, kornyezet, e.argumentumok);
    EXPECT_EQ(f.ki, fejlec + "Problema van " + e.nev + " fajllal\n");
    EXPECT_EQ(f.hiba, "fajlrendszer: " + e.nev + ": Input/output error\n");
    EXPECT_EQ(f.allapot, 1);
  }
}

// The answer to the question cannot be read, at the first read or after part of a word: the
// reason and status 1, and no file named by what came before the failure.
TEST_F(E2E, AValaszOlvasasiHibai) {
  const std::string hiba = "OLVASASI_HIBA_UTAN=";
  const struct {
    std::vector<std::string> elotte, kornyezet;
    std::string ok;
  } hibak[] = {
      {{}, {hiba + "0"}, "Input/output error"},
      {{}, {hiba + "3"}, "Input/output error"},
      {{"sh", "-c", "exec \"$0\" <&-"}, {}, "Bad file descriptor"},
  };
  leiras(olvas(pelda));
  for (const auto& e : hibak) {
    SCOPED_TRACE(testing::PrintToString(e.kornyezet) + testing::PrintToString(e.elotte));
    std::vector<std::string> kornyezet = e.kornyezet;
    kornyezet.push_back("LD_PRELOAD="s + OLVASASI_HIBA);
    kornyezet.push_back("OLVASASI_HIBA_BEMENET=1");
    kornyezet.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    // Were the cut answer taken, it would name the description, which lies there.
    const futas f = futtat(
        "leiras.txt\n", kimenetCso,
        [&] {
          std::vector<std::string> v = {"env", "-C", _mappa.string()};
          v.insert(v.end(), e.elotte.begin(), e.elotte.end());
          return v;
        }(),
        kornyezet);
    EXPECT_EQ(f.ki, fejlec + "\n");
    EXPECT_EQ(f.hiba, "fajlrendszer: standard input: " + e.ok + "\n");
    EXPECT_EQ(f.allapot, 1);
  }
}

// When the reader of the output goes away, the broken-pipe signal ends the program, as it ends the
// system's tools; where the signal is ignored, the failed write is said and the status is 1.
TEST_F(E2E, KimenetOlvasojaElmegy) {
  const std::string nev = leiras(nagyLeiras());
  const struct {
    const char* jelzes;
    int allapot;
    std::string hiba;
  } hibak[] = {
      {"--default-signal=PIPE", 128 + SIGPIPE, ""},
      {"--ignore-signal=PIPE", 1, "Nem sikerult irni a szabvanyos kimenetre: Broken pipe\n"},
  };
  for (const auto& e : hibak) {
    SCOPED_TRACE(e.jelzes);
    int cso[2];
    ASSERT_EQ(pipe2(cso, O_CLOEXEC), 0);
    close(cso[0]);
    const futas f = futtat("", cso[1], {"env", e.jelzes}, {}, {nev});
    close(cso[1]);
    EXPECT_EQ(f.allapot, e.allapot);
    EXPECT_EQ(f.hiba, e.hiba);
  }
}

// Out of memory while loading: a message and status 1, not an abort.
TEST_F(E2E, CimterKorlat) {
#if CIMTER_SANITIZER
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  // Ten million directories from 30 MB: some 400 MB of tree, twice the limit.
  std::string nagy;
  for (int i = 0; i < 10'000'000; ++i) nagy += "Da\n";
  const std::string nev = leiras(nagy);
  const std::vector<std::string> korlat = {"prlimit", "--as=200000000", "--core=0"};
  // Named by the answer, and standard input named by `-`.
  for (const futas& f :
       {futtat(nev + "\n", kimenetCso, korlat), futtat(nagy, kimenetCso, korlat, {}, {"-"})}) {
    EXPECT_EQ(f.ki, fejlec);
    EXPECT_EQ(f.hiba, "Nincs eleg memoria a fajlrendszer felepitesehez\n");
    EXPECT_EQ(f.allapot, 1);
  }
}

// Bytes that start no record are skipped, and so are those after a size up to the next tag, and
// none of them is held: a description may hold more of them in a row than memory could, as a file
// of zeros does. Nor are digits held once a size is out of range, which ends the load.
TEST_F(E2E, KihagyottBajtokKorlattal) {
#if CIMTER_SANITIZER
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  // Runs of `kitolto` between the pieces: of 2 MiB, and the last one larger than the limit; runs of
  // NUL bytes as holes in the file. The same bytes with a run of 32 for each read the same.
  const struct {
    std::vector<std::string> darabok;
    char kitolto;
    int hibasSor;  // where the load stops, or 0
  } leirasok[] = {
      // At the start, after a newline, glued to a size.
      {{"", "F a 5\n", "D d\n# d F b 7", "\nF c 1\n"}, '\0', 0},
      // In place of a size, which ends the load.
      {{"F a 5\nF b ", "\nF c 1\n"}, '\0', 2},
      // Digits, after a size's first.
      {{"D d\n# d F b 7\nF a 1", " F c 1\n"}, '9', 3},
  };
  const std::vector<std::string> korlat = {"prlimit", "--as=200000000", "--core=0"};
  std::vector<std::string> csovon = korlat;
  // A load that stops leaves `cat` a closed pipe.
  csovon.insert(csovon.end(), {"sh", "-c", "cat \"$1\" 2>/dev/null | \"$0\" -"});
  for (const auto& e : leirasok) {
    SCOPED_TRACE(testing::PrintToString(e.darabok));
    const fs::path p = _mappa / "lyukas.txt";
    std::ofstream(p, std::ios::binary);
    std::string tomor;
    const std::string megabajt(1 << 20, e.kitolto);
    for (std::size_t i = 0; i < e.darabok.size(); ++i) {
      if (i != 0) {
        const std::size_t mb = i + 1 < e.darabok.size() ? 2 : 256;
        if (e.kitolto == '\0') {
          fs::resize_file(p, fs::file_size(p) + (mb << 20));
        } else {
          std::ofstream ki(p, std::ios::binary | std::ios::app);
          for (std::size_t k = 0; k < mb; ++k) ki << megabajt;
        }
        tomor.append(32, e.kitolto);
      }
      std::ofstream(p, std::ios::binary | std::ios::app) << e.darabok[i];
      tomor += e.darabok[i];
    }
    const futas vart = futtat("", kimenetCso, {}, {}, {leiras(tomor)});
    // What standard error says after where the load stopped, of sizes not shown whole.
    const std::string utana =
        e.hibasSor == 0 ? vart.hiba : vart.hiba.substr(vart.hiba.find('\n') + 1);
    // Named, and through a pipe.
    for (const auto& [elotte, nev] : {std::pair{korlat, p.string()}, std::pair{csovon, "-"s}}) {
      const futas f = futtat("", kimenetCso, elotte, {}, {p.string()});
      EXPECT_EQ(f.ki, vart.ki);
      EXPECT_EQ(f.hiba, (e.hibasSor == 0 ? ""
                                         : "Hibas bejegyzes a(z) " + nev + " fajl " +
                                               std::to_string(e.hibasSor) +
                                               ". soraban, a beolvasas itt megallt\n") +
                            utana);
      EXPECT_EQ(f.allapot, 0);
    }
  }
}

// Reads from `fd` until `vart` has arrived or the stream ends.
std::string varjaMeg(int fd, const std::string& vart) {
  std::string jott;
  char c;
  while (jott.find(vart) == std::string::npos && read(fd, &c, 1) == 1) jott += c;
  return jott;
}

// A client on pipes answers only after it has seen the question.
TEST_F(E2E, KliensCsovekon) {
  int be[2], ki[2];
  ASSERT_EQ(pipe2(be, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(ki, O_CLOEXEC), 0);
  posix_spawn_file_actions_t m;
  posix_spawn_file_actions_init(&m);
  posix_spawn_file_actions_adddup2(&m, be[0], 0);
  posix_spawn_file_actions_adddup2(&m, ki[1], 1);
  char* argv[] = {const_cast<char*>(PROGRAM), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, PROGRAM, &m, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&m);
  close(be[0]);
  close(ki[1]);
  EXPECT_EQ(varjaMeg(ki[0], fejlec), fejlec);
  const std::string valasz = pelda + "\n";
  ASSERT_EQ(write(be[1], valasz.data(), valasz.size()), static_cast<ssize_t>(valasz.size()));
  const std::string tobbi = mindetOlvas(ki[0]);
  EXPECT_EQ(fejlec + tobbi, peldaKimenet);
  close(be[1]);
  close(ki[0]);
  int st;
  waitpid(pid, &st, 0);
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

// A run on a pseudo-terminal wide enough that no line of the answer wraps. The program's standard
// input and standard error are the terminal, and its standard output too unless `kimenetFd` names
// another descriptor. Once the question has shown, `gepeles` is typed; what the terminal shows is
// returned.
struct terminalFutas {
  std::string kerdesig, tobbi;
  int allapot = -1;
};
terminalFutas terminalon(const std::string& gepeles, std::vector<std::string> kornyezet = {},
                         int kimenetFd = -1, const std::vector<std::string>& argumentumok = {},
                         int bemenetFd = -1) {
  terminalFutas t;
  winsize meret{};
  meret.ws_row = 50;
  meret.ws_col = 1000;
  int mester;
  const pid_t pid = forkpty(&mester, nullptr, nullptr, &meret);
  EXPECT_GE(pid, 0);
  if (pid == 0) {
    if (kimenetFd >= 0) dup2(kimenetFd, 1);
    if (bemenetFd >= 0) dup2(bemenetFd, 0);
    for (const std::string& k : kornyezet) putenv(const_cast<char*>(k.c_str()));
    std::vector<char*> argv = {const_cast<char*>(PROGRAM)};
    for (const std::string& a : argumentumok) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PROGRAM, argv.data());
    _exit(127);
  }
  if (argumentumok.empty()) {
    t.kerdesig = varjaMeg(mester, "Melyik fajlbol toltsem fel a fajlrendszert:");
#if defined(FAJLRENDSZER_LIBEDIT)
    // The line editor takes the terminal out of line mode once the question shows; what arrives
    // before that the terminal echoes itself, and the editor again.
    for (int i = 0; i < 1000; ++i) {
      termios allapot;
      if (tcgetattr(mester, &allapot) == 0 && (allapot.c_lflag & ICANON) == 0) break;
      usleep(1000);
    }
#endif
    EXPECT_EQ(write(mester, gepeles.data(), gepeles.size()), static_cast<ssize_t>(gepeles.size()));
  }
  t.tobbi = mindetOlvas(mester);
  close(mester);
  int st;
  waitpid(pid, &st, 0);
  t.allapot = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return t;
}

// `s` with every newline turned into CR LF, as a terminal shows it.
std::string crlf(const std::string& s) {
  std::string t;
  for (const char c : s) {
    if (c == '\n') t += '\r';
    t += c;
  }
  return t;
}

const std::string kerdes = "Melyik fajlbol toltsem fel a fajlrendszert:";

// On a terminal: the question shows before the program waits for the answer, and then every line
// arrives, whether the report is short or long enough that its lines are flushed in groups.
TEST_F(E2E, Terminal) {
  std::string hosszu;
  for (int i = 0; i < 200'000; ++i)
    hosszu += "F f" + std::to_string(i) + " " + std::to_string(i % 1000) + "\n";
  for (const std::string& nev : {pelda, leiras(hosszu)}) {
    SCOPED_TRACE(nev);
    const std::string valasz = nev + "\n";
    const terminalFutas t = terminalon(valasz);
    EXPECT_EQ(t.kerdesig, "Fajlrendszer\r\n" + kerdes);
    EXPECT_EQ(t.allapot, 0);
    // The same bytes as into a pipe, after the terminal has echoed the answer and turned each
    // newline into CR LF.
    const std::string csobe = futtat(valasz).ki;
    const std::string vart = crlf(valasz + csobe.substr(csobe.find(kerdes) + kerdes.size()));
    EXPECT_TRUE(t.tobbi == vart) << testing::PrintToString(t.tobbi.substr(0, 300));
  }
}

// Names that hold control characters cannot take over a terminal: at one, the report and the
// description show each as '?', the C1 ones as the locale encodes them; into a pipe the bytes are
// the format's. The names of the messages are quoted, each message one line.
TEST_F(E2E, TerminalonANevek) {
  const std::string osc = "a\033]52;c;cm0gLXJmIH4=\007b", sorHamis = "x\033[1Ay";
  const std::string nev = leiras("D " + osc +
                                 "\nF c\x9b"
                                 "d 1\nF e\xc2\x9b"
                                 "f 2\nF g\x7fh 3\n" +
                                 "F \xc3\xa9 4\nF " + sorHamis + " 5\n# x\nF y\x01z 6\n");
  const std::string csobe = futtat("", kimenetCso, {}, {}, {nev}).ki;
  EXPECT_NE(csobe.find("\nD " + osc + "\n"), std::string::npos);
  EXPECT_NE(csobe.find("\nF e\xc2\x9b"
                       "f\t2\n"),
            std::string::npos);
  const struct {
    const char* locale;
    std::string c1;  // how e, the C1 character U+009B, f shows
  } helyek[] = {{"LC_ALL=C.UTF-8", "e?f"}, {"LC_ALL=C", "e\xc2?f"}};
  for (const auto& e : helyek) {
    SCOPED_TRACE(e.locale);
    const terminalFutas t = terminalon("", {e.locale}, -1, {nev});
    EXPECT_EQ(t.allapot, 0);
    const std::string vart = "D a?]52;c;cm0gLXJmIH4=?b\r\nF c?d\t1\r\nF " + e.c1 +
                             "\t2\r\nF g?h\t3\r\n"
                             "F \xc3\xa9\t4\r\nF x?[1Ay\t5\r\n";
    EXPECT_NE(t.tobbi.find(vart), std::string::npos) << testing::PrintToString(t.tobbi);
    EXPECT_NE(t.tobbi.find("*****TESZT: a?]52;c;cm0gLXJmIH4=?b konyvtar"), std::string::npos);
    for (const char c : {'\033', '\007', '\x7f', '\x01', '\x9b'}) {
      EXPECT_EQ(t.tobbi.find(c), std::string::npos) << int{c};
    }
  }

  // A real directory at a terminal: its description, and the quoted warnings, on one screen.
  const fs::path fa = _mappa / "fa";
  fs::create_directories(fa / osc);
  std::ofstream(fa / osc / ("t " + sorHamis), std::ios::binary) << "t";
  std::ofstream(fa / "\xc2\x9bz", std::ios::binary) << "zz";
  const terminalFutas t = terminalon("", {"LC_ALL=C.UTF-8"}, -1, {"-d", fa.string()});
  EXPECT_EQ(t.allapot, 0);
  EXPECT_EQ(t.tobbi,
            "D a?]52;c;cm0gLXJmIH4=?b\r\nF ?z 2\r\n# a?]52;c;cm0gLXJmIH4=?b\r\n"
            "fajlrendszer: '" +
                fa.string() + "/a'$'\\033'']52;c;cm0gLXJmIH4='$'\\a''b/t " +
                "x'$'\\033''[1Ay': name written with '?' for whitespace\r\n" + "F t?x?[1Ay 1\r\n")
      << testing::PrintToString(t.tobbi);
  // Into a pipe, the names' own bytes.
  EXPECT_EQ(futtat("", kimenetCso, {}, {}, {"-q", "-d", fa.string()}).ki,
            "D " + osc + "\nF \xc2\x9bz 2\n# " + osc + "\nF t?" + sorHamis + " 1\n");
}

#if defined(FAJLRENDSZER_LIBEDIT)
// With the line editor: Tab completes a unique start of a file's name, and the report of that file
// follows; Ctrl-D answers nothing, as an input that ends does.
TEST_F(E2E, TerminalSzerkesztes) {
  const fs::path mappa = _mappa / "mappa";
  fs::create_directories(mappa);
  fs::copy_file(pelda, mappa / "egyetlen-leiras.txt");
  const std::string csobe = futtat(pelda + "\n").ki;
  const std::string jelentes = crlf(csobe.substr(csobe.find(kerdes) + kerdes.size()));
  terminalFutas t = terminalon(mappa.string() + "/egyet\t\n");
  EXPECT_EQ(t.allapot, 0);
  ASSERT_GE(t.tobbi.size(), jelentes.size());
  EXPECT_EQ(t.tobbi.substr(t.tobbi.size() - jelentes.size()), jelentes);
  EXPECT_NE(t.tobbi.find("leiras.txt"), std::string::npos) << t.tobbi;

  t = terminalon("\x04");
  EXPECT_EQ(t.allapot, 1);
  EXPECT_NE(t.tobbi.find("Problema van  fajllal\r\nfajlrendszer: no file name was given\r\n"),
            std::string::npos)
      << t.tobbi;
}
#endif

// The progress of a long load, where standard error is a terminal: drawn where the cursor stands
// and erased before the report, so that without its drawing and erasing the terminal shows what it
// shows without it. Never where standard error is not a terminal.
TEST_F(E2E, Haladas) {
  const std::string& nagy = nagyLeiras();
  const std::string nev = leiras(nagy);
  const std::string csobe = futtat(nev + "\n").ki;
  const std::string jelentes = csobe.substr(csobe.find(kerdes) + kerdes.size());
  const std::string azonnal = "FAJLRENDSZER_PROGRESS_DELAY=0";
  // Standard output on the terminal too, and into a pipe.
  const terminalFutas t = terminalon(nev + "\n", {azonnal});
  EXPECT_EQ(t.allapot, 0);
  EXPECT_NE(t.tobbi.find("\0337Beolvasva: "), std::string::npos);
  EXPECT_NE(t.tobbi.find(" MB / 3.0 MB ("), std::string::npos);
  std::string tiszta = t.tobbi;
  for (std::size_t i; (i = tiszta.find("\0337")) != std::string::npos ||
                      (i = tiszta.find("\0338")) != std::string::npos;) {
    tiszta.erase(i, tiszta.find("\033[K", i) + 3 - i);
  }
  EXPECT_TRUE(tiszta == crlf(nev + "\n" + jelentes));

  int cso[2];
  ASSERT_EQ(pipe2(cso, O_CLOEXEC), 0);
  std::string ki;
  std::thread olvaso([&] { ki = mindetOlvas(cso[0]); });
  const terminalFutas u = terminalon(nev + "\n", {azonnal}, cso[1], {nev});
  close(cso[1]);
  olvaso.join();
  close(cso[0]);
  EXPECT_EQ(u.allapot, 0);
  EXPECT_EQ(ki, csobe);
  EXPECT_EQ(u.tobbi.substr(0, 2), "\0337");
  EXPECT_EQ(u.tobbi.substr(u.tobbi.size() - 5), "\0338\033[K");

  const futas f = futtat(nev + "\n", kimenetCso, {}, {azonnal});
  EXPECT_EQ(f.hiba, "");

  // A delay too long for any load means never, also one past what a clock can count.
  for (const char* soha :
       {"FAJLRENDSZER_PROGRESS_DELAY=86400000", "FAJLRENDSZER_PROGRESS_DELAY=9223372036854775807",
        "FAJLRENDSZER_PROGRESS_DELAY=99999999999999999999999"}) {
    const terminalFutas v = terminalon(nev + "\n", {soha}, -1, {nev});
    EXPECT_EQ(v.allapot, 0);
    EXPECT_EQ(v.tobbi.find('\033'), std::string::npos) << soha;
  }
}

// A describe's progress: directories and entries listed so far, erased at the end.
TEST_F(E2E, HaladasLeirasnal) {
  const fs::path fa = _mappa / "fa";
  for (int i = 0; i < 50; ++i) fs::create_directories(fa / std::to_string(i));
  int cso[2];
  ASSERT_EQ(pipe2(cso, O_CLOEXEC), 0);
  std::string ki;
  std::thread olvaso([&] { ki = mindetOlvas(cso[0]); });
  const terminalFutas t =
      terminalon("", {"FAJLRENDSZER_PROGRESS_DELAY=0"}, cso[1], {"-d", fa.string()});
  close(cso[1]);
  olvaso.join();
  close(cso[0]);
  EXPECT_EQ(t.allapot, 0);
  EXPECT_EQ(t.tobbi.substr(0, 11), "\0337Bejarva: ");
  EXPECT_NE(t.tobbi.find(" konyvtar, "), std::string::npos);
  EXPECT_EQ(t.tobbi.substr(t.tobbi.size() - 5), "\0338\033[K");
  EXPECT_EQ(ki, futtat("", kimenetCso, {}, {}, {"-d", fa.string()}).ki);
}

// A description from a pipe has no size to show a share of: the progress line gives the bytes
// read alone, and is erased before the report.
TEST_F(E2E, HaladasCsobol) {
  int be[2], ki[2];
  ASSERT_EQ(pipe2(be, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(ki, O_CLOEXEC), 0);
  std::thread iro([&] {
    (void)!write(be[1], nagyLeiras().data(), nagyLeiras().size());
    close(be[1]);
  });
  std::string jelentes;
  std::thread olvaso([&] { jelentes = mindetOlvas(ki[0]); });
  const terminalFutas t = terminalon("", {"FAJLRENDSZER_PROGRESS_DELAY=0"}, ki[1], {"-"}, be[0]);
  close(ki[1]);
  close(be[0]);
  iro.join();
  olvaso.join();
  close(ki[0]);
  EXPECT_EQ(t.allapot, 0);
  EXPECT_EQ(t.tobbi.substr(0, 13), "\0337Beolvasva: ");
  EXPECT_EQ(t.tobbi.find(" MB / "), std::string::npos);
  EXPECT_EQ(t.tobbi.substr(t.tobbi.size() - 5), "\0338\033[K");
  EXPECT_EQ(jelentes, futtat(nagyLeiras(), kimenetCso, {}, {}, {"-"}).ki);
}

}  // namespace
