// Builds descriptions breadth first, the order in which the format lists directories.
#include "generator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>

namespace {

class nevado {
 public:
  nevado(std::uint64_t mag, double atlagosNev)
      : _gen(mag), _hossz(1.0 / std::max(0.5, atlagosNev - 3)) {}

  // 4 to 60 bytes, most of them short, as real names are.
  std::string nev() {
    const auto n = 4 + std::min<std::size_t>(56, static_cast<std::size_t>(_hossz(_gen)));
    static constexpr char abc[] = "abcdefghijklmnopqrstuvwxyz0123456789._-";
    std::string s(n, ' ');
    for (char& c : s) c = abc[_gen() % (sizeof abc - 1)];
    return s;
  }

  // Log-uniform up to ten million, as file sizes tend to be.
  std::uint64_t meret() {
    return static_cast<std::uint64_t>(std::pow(10.0, _egyenletes(_gen) * 7));
  }

  std::mt19937_64& gen() { return _gen; }

 private:
  std::mt19937_64 _gen;
  std::exponential_distribution<double> _hossz;
  std::uniform_real_distribution<double> _egyenletes{0, 1};
};

void fajl(std::string& ki, nevado& n) {
  ki += "F ";
  ki += n.nev();
  ki += ' ';
  ki += std::to_string(n.meret());
  ki += '\n';
}

}  // namespace

std::string general(const generalas& g) {
  nevado n(g.mag, g.atlagosNev);
  std::string ki;
  ki.reserve(g.bejegyzesek * 32);
  if (g.forma == generalas::szeles) {
    for (std::uint64_t i = 0; i < g.bejegyzesek; ++i) fajl(ki, n);
    return ki;
  }
  if (g.forma == generalas::lanc) {
    std::string nev = n.nev();
    for (std::uint64_t i = 0; i < g.bejegyzesek; ++i) {
      ki += "D " + nev + "\n# " + nev + "\n";
      nev = n.nev();
    }
    return ki;
  }
  // Each directory's section lists a heavy-tailed number of entries, some of them directories,
  // which are queued for sections of their own.
  std::deque<std::string> varo;
  std::lognormal_distribution<double> gyerekek(std::log(g.atlagosGyerek) - 0.5, 1.0);
  std::bernoulli_distribution konyvtar(g.konyvtarArany);
  std::uint64_t maradt = g.bejegyzesek;
  bool gyoker = true;
  while (maradt > 0) {
    if (!gyoker) {
      ki += "# " + varo.front() + "\n";
      varo.pop_front();
    }
    gyoker = false;
    auto db = std::min<std::uint64_t>(maradt, 1 + static_cast<std::uint64_t>(gyerekek(n.gen())));
    maradt -= db;
    for (; db > 0; --db) {
      // The last queued directory must not run out while entries remain.
      if (konyvtar(n.gen()) || (varo.empty() && db == 1 && maradt > 0)) {
        varo.push_back(n.nev());
        ki += "D " + varo.back() + "\n";
      } else {
        fajl(ki, n);
      }
    }
  }
  return ki;
}
