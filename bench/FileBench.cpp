// Reading every file of a data folder: loose files against the same files in a pack.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Base/Stream.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/PackWriter.h"
#include "bench/TempFolder.h"

namespace {

constexpr int kFiles = 2000;

// A folder with kFiles small files under "loose/" and the same files packed for "packed/".
class Fixture {
 public:
  Fixture() {
    for (const char* folder : {"loose", "packed"}) {
      for (int i = 0; i < kFiles; ++i) {
        // Appended, not "literal" + string: GCC 12 at -O3 warns falsely about the latter.
        const std::string name = std::string("f").append(std::to_string(i)).append(".xml");
        const std::filesystem::path dir = std::filesystem::path(folder) / std::string("d").append(std::to_string(i % 20));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / name) << std::string(200 + i % 700, 'x');
        if (folder == std::string("loose")) names.push_back(L"d" + std::to_wstring(i % 20) + L"/" + std::wstring(name.begin(), name.end()));
      }
    }
    file::WritePack(L"packed/", L"data.dat");
    std::filesystem::remove_all("packed");
    file::FileManager::Instance()->Mount(L"packed/", L"data.dat");
  }
  std::vector<std::wstring> names;

 private:
  bench::TempFolder mFolder{"td-bench-"};
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void ReadAll(benchmark::State& state, const std::wstring& folder) {
  Fixture& data = Data();
  file::FileManager& files = *file::FileManager::Instance();
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (const std::wstring& name : data.names) {
      auto info = files.Open(folder + name);
      auto stream = info ? info->OpenStream() : nullptr;
      if (stream) total += stream->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_ReadLooseFiles(benchmark::State& state) { ReadAll(state, L"loose/"); }
BENCHMARK(BM_ReadLooseFiles)->Unit(benchmark::kMillisecond);

void BM_ReadPackedFiles(benchmark::State& state) { ReadAll(state, L"packed/"); }
BENCHMARK(BM_ReadPackedFiles)->Unit(benchmark::kMillisecond);

}  // namespace
