// The loader alone against the reference loader, on the same generated descriptions, from memory
// and from a file; and the reading of chunks into records alone, on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "betolto.h"
#include "class.h"
#include "generator.h"
#include "ideiglenes.h"
#include "referencia.h"
#include "rendszer.h"
#include "tagolo.h"

namespace {

const std::string& leiras(std::int64_t bejegyzesek) {
  static std::map<std::int64_t, std::string> kesz;
  std::string& l = kesz[bejegyzesek];
  if (l.empty()) l = general({.bejegyzesek = static_cast<std::uint64_t>(bejegyzesek)});
  return l;
}

void Betolto(benchmark::State& st) {
  const std::string& l = leiras(st.range(0));
  for (auto _ : st) {
    kimenet ki;
    fajlrendszer fs(ki);
    benchmark::DoNotOptimize(betolt(fs, l));
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(l.size()));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void Referencia(benchmark::State& st) {
  const std::string& l = leiras(st.range(0));
  for (auto _ : st) {
    kimenet ki;
    fajlrendszer fs(ki);
    benchmark::DoNotOptimize(referenciaBetoltes(fs, l));
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(l.size()));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// Chunks read into records on the calling thread alone, as a load's second phase reads each of
// them, without building anything.
void Tagolas(benchmark::State& st) {
  const std::string& l = leiras(st.range(0));
  constexpr std::size_t darabMeret = 64 * 1024;
  darab d;
  for (auto _ : st) {
    std::size_t tol = 0;
    while (tol < l.size()) {
      std::size_t ig = std::min(l.size(), tol + darabMeret);
      while (ig < l.size() && !bitek::feher(uchar(l[ig - 1]))) ++ig;
      d.olvas(l.data(), l.data() + tol, l.data() + ig, szelesseg::bit32, true);
      benchmark::DoNotOptimize(d.sorok());
      tol = ig;
    }
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(l.size()));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// From a file, the program's way.
void BetoltoFajlbol(benchmark::State& st) {
  const std::string& l = leiras(st.range(0));
  const ideiglenesFajl f(l);
  for (auto _ : st) {
    const int fd = rendszer::megnyit(f.ut().c_str());
    if (fd < 0) {
      st.SkipWithError("the description's file cannot be opened");
      break;
    }
    kimenet ki;
    fajlrendszer fs(ki);
    benchmark::DoNotOptimize(betolt(fs, fd));
    rendszer::bezar(fd);
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(l.size()));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The same sizes for all, in wall time: the loader runs on every processor.
void meretek(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(Betolto)->Apply(meretek);
BENCHMARK(Referencia)->Apply(meretek);
BENCHMARK(Tagolas)->Apply(meretek);
BENCHMARK(BetoltoFajlbol)->Apply(meretek);

}  // namespace

BENCHMARK_MAIN();
