// The sprites of bench_sprites drawn by a plain SDL_Renderer program, the yardstick for the
// engine's frame: the same window size, texture, linear filtering, alpha blending, count and
// places, one pixel read back each frame so that the GPU's work is counted. SDL's offscreen
// driver unless the environment names another; SDL picks its renderer as for any program.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/GlMain.h"
#include "bench/SpriteScene.h"

namespace {

using namespace bench::sprites;

struct Stage {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* sprite = nullptr;
  std::string name;

  // False, with SDL's reason on stderr, when there is no renderer to measure.
  bool Start() {
    if (!Make()) {
      std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
      return false;
    }
    return true;
  }

  bool Make() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    window = SDL_CreateWindow("bench_sdl_sprites", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) name = info.name;
    sprite = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSprite, kSprite);
    if (!sprite) return false;
    std::vector<std::uint32_t> texels(kSprite * kSprite);
    for (std::uint32_t y = 0; y < kSprite; ++y) {
      for (std::uint32_t x = 0; x < kSprite; ++x) texels[y * kSprite + x] = Texel(x, y);
    }
    return SDL_UpdateTexture(sprite, nullptr, texels.data(), kSprite * 4) == 0 &&
           SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND) == 0 &&
           SDL_SetTextureScaleMode(sprite, SDL_ScaleModeLinear) == 0;
  }

  ~Stage() {
    if (sprite) SDL_DestroyTexture(sprite);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

Stage* gStage = nullptr;

void BM_SdlRendererSprites(benchmark::State& state) {
  Stage& s = *gStage;
  const auto count = static_cast<std::uint32_t>(state.range(0));
  std::vector<SDL_Rect> places(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    places[i] = {static_cast<int>(PlaceX(i)), static_cast<int>(PlaceY(i)), kSprite, kSprite};
  }
  auto byte = [](float channel) { return static_cast<Uint8>(channel * 255.0f + 0.5f); };
  FrameTimes times;
  std::uint32_t pixel = 0;
  const SDL_Rect probe{1, 1, 1, 1};
  for (auto _ : state) {
    times.Start();
    SDL_SetRenderDrawColor(s.renderer, byte(kClear[0]), byte(kClear[1]), byte(kClear[2]), 255);
    SDL_RenderClear(s.renderer);
    for (const SDL_Rect& place : places) SDL_RenderCopy(s.renderer, s.sprite, nullptr, &place);
    // Read before the present: afterwards the back buffer's contents are undefined.
    if (SDL_RenderReadPixels(s.renderer, &probe, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) {
      state.SkipWithError("the pixel cannot be read");
      return;
    }
    SDL_RenderPresent(s.renderer);
    benchmark::DoNotOptimize(pixel);
    times.Stop();
  }
  if (times.Frames() == 0) return;
  times.Report(state, count);
  state.SetLabel(s.name);
}
BENCHMARK(BM_SdlRendererSprites)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnStage(argc, argv, gStage, "bench_sdl_sprites: no SDL renderer");
}
