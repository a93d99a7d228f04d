// Localised-text lookups as the windows make them every frame: a key that the table holds,
// over a table the size of the sample's and ten times it, with the heap allocations of a
// lookup (none: the text is handed out by reference, the key looked up as a view).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Base/SingletoneRegistry.h"
#include "Src/td/data/LocalStrings.h"
#include "bench/AllocationCounter.h"
#include "bench/TempFolder.h"

namespace {

void BM_LocalStringsGetHit(benchmark::State& state) {
  bench::TempFolder folder("td-strings-");
  std::filesystem::create_directories("td");
  const int count = static_cast<int>(state.range(0));
  {
    std::ofstream out("td/strings.csv", std::ios::binary);
    out << "\xEF\xBB\xBF";
    for (int i = 0; i < count; ++i) out << "upgrade_" << i << "_step2;Towers shoot " << i << "% faster.\r\n";
    out << "game_caption;Tower Defence\r\n";
  }
  LocalStrings& strings = LocalStrings::instance();
  const std::vector<std::wstring> keys = {L"game_caption", L"upgrade_7_step2", L"upgrade_" + std::to_wstring(count - 1) + L"_step2"};
  std::size_t i = 0, length = 0;
  const std::uint64_t allocations = bench::AllocationCount();
  for (auto _ : state) {
    const std::wstring& text = strings.get(keys[i]);
    length += text.size();
    benchmark::DoNotOptimize(length);
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
  if (strings.table().size() != static_cast<std::size_t>(count) + 1) state.SkipWithError("a key was missing");
  state.counters["allocs_per_lookup"] =
      static_cast<double>(bench::AllocationCount() - allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  base::SingletoneRegistry::DestroyAll();
}
BENCHMARK(BM_LocalStringsGetHit)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
