// The loader alone against the reference loader, on the same generated descriptions.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "betolto.h"
#include "class.h"
#include "generator.h"
#include "referencia.h"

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

// The same sizes for both, in wall time: the loader reads records ahead on a second thread.
void meretek(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(Betolto)->Apply(meretek);
BENCHMARK(Referencia)->Apply(meretek);

}  // namespace

BENCHMARK_MAIN();
