// The loader alone against the reference loader, on the same generated descriptions; and the
// record stream alone, its records taken by a thread that builds nothing, which is how long a load
// takes where the reading thread is the busier of the two.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "betolto.h"
#include "class.h"
#include "generator.h"
#include "referencia.h"
#include "rekordfolyam.h"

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

void Rekordok(benchmark::State& st) {
  const std::string& l = leiras(st.range(0));
  for (auto _ : st) {
    rekordfolyam be{olvaso(l)};
    rekord r;
    std::uint64_t meretek = 0;
    while (be.kovetkezo(r)) meretek += r.meret + r.nev.size();
    benchmark::DoNotOptimize(meretek);
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(l.size()));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The same sizes for all, in wall time: the loader reads records ahead on a second thread.
void meretek(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(Betolto)->Apply(meretek);
BENCHMARK(Referencia)->Apply(meretek);
BENCHMARK(Rekordok)->Apply(meretek);

}  // namespace

BENCHMARK_MAIN();
