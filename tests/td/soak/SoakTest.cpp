// The soak runs: the real game cycles through its screens, headless on scripted windows and
// the null device, and drawn on the GL device; after every cycle the live objects are the
// same as after the first, and the heap in use stays within 64 KB of it (glibc's per-thread
// cache off, as the suite's environment sets it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "Core/App/Application.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Framework/App/GameWindow.h"
#include "Platform/Gpu/NullDevice.h"
#include "Platform/Window/MessagePump.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "Src/td/Game.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"
#include "tests/td/e2e/GameDriver.h"
#include "tests/td/soak/SoakCycle.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kHeapSlack = 64 * 1024;

// The samples of a finished run against the first one; the heap too when `heap`.
void ExpectSteady(const soak::Runner& runner, bool heap) {
  ASSERT_GE(runner.cycles(), 2) << "too few cycles to compare";
  const soak::Sample& first = runner.samples().front();
  for (const soak::Sample& s : runner.samples()) {
    SCOPED_TRACE("sample at frame " + std::to_string(s.frame));
    EXPECT_EQ(s.counts, first.counts) << first.counts.Diff(s.counts);
    if (heap) {
      const std::size_t grown = s.heap > first.heap ? s.heap - first.heap : first.heap - s.heap;
      EXPECT_LE(grown, kHeapSlack) << "heap " << first.heap << " -> " << s.heap
                                   << " (run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0)";
    }
  }
  // The heap's course, for the log: every tenth cycle.
  std::string course = heap ? "" : "(not measured) ";
  for (std::size_t i = 0; heap && i < runner.samples().size(); i += 10) course += std::to_string(runner.samples()[i].heap) + " ";
  std::printf("soak: heap per tenth cycle: %s\n", course.c_str());
  const soak::LiveCounts& c = first.counts;
  std::printf(
      "soak: %d frames in %d cycles; heap %zu -> %zu bytes; textures %zu, device objects %zu, texture resources "
      "%zu, fonts %zu, sound resources %zu, samples %zu, voices %zu, emitters %zu, layers %zu, windows %zu, "
      "tasks %zu\n",
      runner.frames(), runner.cycles(), first.heap, runner.samples().back().heap, c.textures, c.deviceObjects,
      c.textureResources, c.fonts, c.soundResources, c.samples, c.voices, c.emitters, c.layers, c.windows, c.tasks);
}

// Input as window messages of the scripted window system; frames on the null device.
class MessageHand : public soak::Hand {
 public:
  MessageHand(Game& game, test::FakeSystem& system) : mGame(game), mSystem(system) {}
  Game& game() override { return mGame; }
  void Frame() override {
    for (int n = 0; n < 1000 && platform::PumpOneMessage(); ++n) {
    }
    (void)mGame.UpdateFrame(1.0f / 60.0f);
  }
  void Move(float x, float y) override { Post(platform::MessageType::MouseMove, x, y); }
  void Button(float x, float y, bool down) override {
    Post(down ? platform::MessageType::ButtonDown : platform::MessageType::ButtonUp, x, y);
  }
  void Key(char letter) override {
    for (const platform::MessageType type : {platform::MessageType::KeyDown, platform::MessageType::KeyUp}) {
      platform::Message m;
      m.window = mGame.GetWindow()->GetHandle();
      m.type = type;
      m.key = std::toupper(static_cast<unsigned char>(letter));  // letters are upper-case virtual keys
      (void)platform::PostMessage(m);
    }
  }
  // The captured log would grow with every level loaded.
  void Settle() override { mSystem.debugOutput.clear(); }

 private:
  void Post(platform::MessageType type, float x, float y) {
    // The client pixel that shows the design point (the inverse of the display fitting).
    const math::Vector2& scale = mGame.GetCoordScale();
    const math::Vector2& offset = mGame.GetCoordOffset();
    platform::Message m;
    m.window = mGame.GetWindow()->GetHandle();
    m.type = type;
    m.button = platform::MouseButton::Left;
    m.x = static_cast<std::int32_t>((x + 0.5f) / scale.x - offset.x);
    m.y = static_cast<std::int32_t>((y + 0.5f) / scale.y - offset.y);
    (void)platform::PostMessage(m);
  }
  Game& mGame;
  test::FakeSystem& mSystem;
};

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    mSavedDirectory = cwd;
    fakeSystem.executablePath = std::string(TD_CONTENT_DIR) + "/towerdefence";
    fakeSystem.folders[platform::UserFolderKind::AppData] = {platform::FolderStatus::Ok, temp / "data"};
    // A small screen: the null device clears fewer pixels a frame; every button is still
    // several pixels wide.
    windows.monitors = {{0, 0, 512, 384, 0, 0, 512, 384, true}};
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    ASSERT_EQ(chdir(mSavedDirectory.c_str()), 0);
  }

  test::TempDir temp;
  test::FakeSystem fakeSystem;
  platform::ScriptedWindowSystem windows;

 private:
  std::string mSavedDirectory;
};

TEST_F(SoakTest, HeadlessCyclesThroughEveryScreenKeepTheLiveObjectsAndTheHeapSteady) {
  // Sanitized, the live counts only, over a tenth of the frames.
  const int frames = kSanitized ? 10'000 : 100'000;
  base::SingletoneRegistry::DestroyAll();
  Game& game = *static_cast<Game*>(app::Application::Instance());
  framework::GameApplication::Environment environment;
  environment.windowSystem = &windows;
  environment.deviceFactory = [] { return std::make_unique<gpu::NullFactory>(gpu::NullConfig()); };
  environment.singleInstance = false;
  game.SetEnvironment(environment);
  game.SetArguments({});
  ASSERT_EQ(game.InitSystem(), QS_OK) << fakeSystem.debugOutput;
  ASSERT_EQ(game.Init(), QS_OK) << fakeSystem.debugOutput;
  // The device's call log would hold every call of every frame.
  auto* device = dynamic_cast<gpu::NullDevice*>(static_cast<render::RenderDX9*>(game.GetRender())->GetDevice());
  ASSERT_NE(device, nullptr);
  device->SetCallLog(false);
  device->ClearCalls();

  MessageHand hand(game, fakeSystem);
  soak::Runner runner(hand);
  ASSERT_TRUE(runner.Begin()) << runner.error << "\n" << fakeSystem.debugOutput;
  while (runner.frames() < frames) {
    ASSERT_TRUE(runner.Cycle()) << runner.error << "\n" << fakeSystem.debugOutput;
  }
  ExpectSteady(runner, !kSanitized);
}

// Input as SDL events into the game's window on the GL device (SDL's offscreen driver).
class SdlHand : public soak::Hand {
 public:
  explicit SdlHand(e2e::GameDriver& driver) : mDriver(driver) {}
  Game& game() override { return mDriver.game(); }
  void Frame() override { mDriver.Step(1); }
  void Move(float x, float y) override {
    const math::Vector2 w = mDriver.ToWindow(x + 0.5f, y + 0.5f);
    mDriver.MouseMove(static_cast<int>(w.x), static_cast<int>(w.y));
  }
  void Button(float x, float y, bool down) override {
    const math::Vector2 w = mDriver.ToWindow(x + 0.5f, y + 0.5f);
    if (down) {
      mDriver.MouseDown(static_cast<int>(w.x), static_cast<int>(w.y));
    } else {
      mDriver.MouseUp(static_cast<int>(w.x), static_cast<int>(w.y));
    }
  }
  void Key(char letter) override { mDriver.Key(static_cast<SDL_Keycode>(letter)); }

 private:
  e2e::GameDriver& mDriver;
};

TEST(SoakGlTest, DrawnCyclesThroughEveryScreenKeepTheLiveObjectsAndTheHeapSteady) {
  if (kSanitized) {
    // The headless run covers the same game code under the sanitizers; the drawn run adds the
    // GL device, whose own tests run sanitized, at a cost CI cannot carry.
    GTEST_SKIP() << "the drawn soak runs in the plain build only";
  }
  // Software rendering without its rasterizer threads: their memory pools grow run after run
  // and would hide the game's own heap. Read when the driver loads, so set before that, and
  // over a value of the caller's: with threads the heap check cannot hold.
  setenv("LP_NUM_THREADS", "0", 1);
  e2e::GameDriver driver;
  e2e::GameDriver::Options options;
  // A small screen: the frames draw the same, in fewer pixels.
  options.monitorWidth = 320;
  options.monitorHeight = 240;
  ASSERT_TRUE(driver.Start(options)) << driver.error;
  SdlHand hand(driver);
  soak::Runner runner(hand);
  ASSERT_TRUE(runner.Begin()) << runner.error << "\n" << driver.log();
  while (runner.frames() < 10'000) {
    ASSERT_TRUE(runner.Cycle()) << runner.error << "\n" << driver.log();
  }
  ExpectSteady(runner, true);
}

}  // namespace
