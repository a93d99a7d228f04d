#pragma once
// The main of a benchmark program that runs on one GL stage: headless unless the environment
// names a video driver; the stage is made once and handed to the benchmarks through `current`
// while they run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

// `failure` is told on stderr when the stage does not start; the program then ends with 1.
template <class Stage>
int RunOnStage(int argc, char** argv, Stage*& current, const char* failure) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int result = 0;
  {
    Stage stage;
    if (!stage.Start()) {
      std::fprintf(stderr, "%s\n", failure);
      result = 1;
    } else {
      current = &stage;
      benchmark::RunSpecifiedBenchmarks();
      current = nullptr;
    }
  }
  benchmark::Shutdown();
  return result;
}

}  // namespace bench
