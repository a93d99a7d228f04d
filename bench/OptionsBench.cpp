// One frame of the options dialog while its show effect runs (restarted every quarter of a
// second), the pointer sweeping over the music slider, on the GL device (SDL's offscreen
// driver, which bench_hud's main sets): frame-manager update (effect, controls), drawing,
// replay and present, one pixel read back so the GPU's work counts. Milliseconds and device
// draws per frame, and the heap allocations of an update.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/GlStage.h"
#include "Core/App/Application.h"
#include "Core/Render/Graphics.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/Widget/DialogEffects.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/FrameManager.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/options/OptionsOpener.h"

namespace {

constexpr float kOptionsFrame = 1.0f / 60.0f;
constexpr int kShowFrames = 15;  // the show effect lasts a quarter of a second

struct OptionsWorld {
  bench::TempFolder folder{"td-options-", TD_CONTENT_DIR};
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
  bench::GlStage gl;
  HUDBoard board;
  std::unique_ptr<TDMap> map;
  widget::FrameManager manager;
  OptionsDialog* dialog = nullptr;

  bool Start() {
    bench::UseEmptyPlayerFolder(folder);
    if (!gl.Open(L"bench_options")) return false;
    board.loadFonts(gl.render.get());
    map = std::make_unique<TDMap>(TDPorts{});

    tinyxml2::XMLDocument game;
    if (game.LoadFile("data/game.xml") != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* effects = game.FirstChildElement("Game");
    effects = effects ? effects->FirstChildElement("DialogEffects") : nullptr;
    widget::DialogEffectsManager::Instance()->SetRender(gl.render.get());
    if (widget::DialogEffectsManager::Instance()->Read(effects) != QS_OK) return false;

    OptionsDialog::Context context;
    context.map = map.get();
    context.titleFont = board.fontHandle(HUDBoard::kMain80);
    context.textFont = board.fontHandle(HUDBoard::kMain32_2);
    context.render = gl.render.get();
    dialog = showOptionsDialog(context, manager);
    return dialog && manager.Update(0.0f) == QS_OK && dialog->GetEffects();
  }
  // Shows again from the start.
  bool Restart() {
    widget::DialogEffects* effects = nullptr;
    return widget::DialogEffectsManager::Instance()->GetEffects(dialog, effects) == QS_OK && effects &&
           dialog->SetEffects(effects) == QS_OK;
  }

  ~OptionsWorld() {
    // The dialogs go, and with them their effects' hold on the animations, before the
    // resource manager does.
    manager.RemoveAllFrames(true, true);
    manager.Update(0.0f);
    map.reset();
    board.fonts = {};
    gl.Close();
  }
};

void BM_OptionsDialogAnimatingGl(benchmark::State& state) {
  OptionsWorld world;
  if (!world.Start()) {
    state.SkipWithError("no GL device or no options dialog");
    return;
  }
  bench::FrameMeter meter;
  for (auto _ : state) {
    const bool ok = meter.Frame(
        state, world.gl,
        [&] {
          if (meter.frames % kShowFrames == 0 && meter.frames > 0 && !world.Restart()) {
            state.SkipWithError("the effect cannot restart");
            return false;
          }
          world.manager.OnMouseMove({340.0f + static_cast<float>(meter.frames % 60) * 6.0f, 254.0f});
          return true;
        },
        [&] { world.manager.Update(kOptionsFrame); }, [&](render::Graphics& graphics) { world.manager.Draw(&graphics); });
    if (!ok) return;
  }
  meter.Report(state);
}
BENCHMARK(BM_OptionsDialogAnimatingGl)->Unit(benchmark::kMillisecond);

}  // namespace

// The dialog's controls reach for the game application, which the engine makes through this;
// the benchmark has none.
app::Application* createGame() { return nullptr; }
