// The loader alone against the reference loader, on the same generated descriptions; and the
// record stream alone, its records taken by a thread that builds nothing, which is how long a load
// takes where the reading thread is the busier of the two: from memory, and from a file read in
// the program's blocks, whose `read` calls copy the description out of the page cache.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

#include "betolto.h"
#include "class.h"
#include "generator.h"
#include "ideiglenes.h"
#include "referencia.h"
#include "rekordfolyam.h"
#include "rendszer.h"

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

std::uint64_t rekordokon(olvaso be) {
  rekordfolyam rekordok{std::move(be)};
  rekord r;
  std::uint64_t meretek = 0;
  while (rekordok.kovetkezo(r)) meretek += r.meret + r.nev.size();
  return meretek;
}

void Rekordok(benchmark::State& st) {
  const std::string& l = leiras(st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(rekordokon(olvaso(l)));
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(l.size()));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void RekordokFajlbol(benchmark::State& st) {
  const std::string& l = leiras(st.range(0));
  const ideiglenesFajl f(l);
  for (auto _ : st) {
    const int fd = rendszer::megnyit(f.ut().c_str());
    if (fd < 0) {
      st.SkipWithError("the description's file cannot be opened");
      break;
    }
    benchmark::DoNotOptimize(rekordokon(olvaso(fd, olvasasiBlokk)));
    rendszer::bezar(fd);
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
BENCHMARK(RekordokFajlbol)->Apply(meretek);

}  // namespace

BENCHMARK_MAIN();
