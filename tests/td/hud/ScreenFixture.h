#pragma once
// Fixtures for the screens the HUD shows.
// - ScreenTest: headless, in a temporary world; tests write the layer folders they need.
// - SampleScreenTest: headless over the built sample content, a real HUD bound to a level
//   controller, drawing through the recording back end.
// - ScreenGlTest: the same on the GL device (SDL's offscreen driver), with frames read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Render/Graphics.h"
#include "Platform/System/Directory.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/results/HUDUnlockMessage.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/GlRenderer.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/RecordingRender.h"
#include "tests/support/TempDir.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"
#include "tests/td/hud/ScreenFolder.h"

namespace test {

// One 8-bit channel of an A8R8G8B8 pixel: shift 16 for red, 8 for green, 0 for blue.
inline int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFFu); }

// A screen mode that stays windowed and lets switches pass.
struct WindowedScreen : TDScreenMode {
  bool isFullscreen() const override { return false; }
  void switchScreenMode() override {}
};

class ScreenTest : public TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    board.sounds = &sounds;
  }
  // A layer folder at `path` (its pictures are blank images of the layers' sizes).
  void PutFolder(const std::string& path, const std::vector<ScreenLayer>& layers) {
    Put(path + "/layers.xml", ScreenFolderXml(layers));
  }
  int Played(const std::string& tag) const {
    int n = 0;
    for (const std::string& t : sounds.played) n += t == tag;
    return n;
  }

  RecordingSounds sounds;
  HUDBoard board;
};

// The sample content's world: the current directory is the build tree's content, the per-user
// folder is temporary, and a HUD is bound to a level controller.
class SampleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnterWorld());
    MakeBoard(nullptr);
  }
  void TearDown() override {
    DropBoard();
    LeaveWorld();
  }

  // Into the content folder with a fresh per-user folder and profile store.
  ::testing::AssertionResult EnterWorld() {
    mPrevious = platform::GetCurrentDirectory();
    if (!platform::ChangeDirectory(TD_CONTENT_DIR)) return ::testing::AssertionFailure() << "no content folder";
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    board.sounds = &sounds;
    return ::testing::AssertionSuccess();
  }
  void LeaveWorld() {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  // The HUD before the controller, bound once both exist; fonts on `render` when given.
  void MakeBoard(render::Render* render) {
    if (render) board.loadFonts(render);
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    ports.sounds = &sounds;
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
  }
  // The controller first, then its HUD (no window reaches the controller when it goes).
  void DropBoard() {
    map.reset();
    hud.reset();
    board.fonts = {};
    if (TDResources* resources = TDResources::Existing()) resources->clearSpriteSets();
  }
  // Runs the HUD's window stack one frame (windows opened or closed join or go).
  void Settle() { hud->update(0.0f); }
  // A press and release at the centre of a rectangle, as the board hands them to the level.
  void Click(const math::Rect& r) {
    const int x = r.x + r.width / 2, y = r.y + r.height / 2;
    map->onMouseMove(x, y);
    map->onMouseDown(x, y);
    map->onMouseUp(x, y);
  }
  // Presses the unlock message's "ok" until play goes on.
  void CloseUnlockMessages() {
    for (int i = 0; i < 40 && map->state == TDMap::kUnlockMessage; ++i) {
      auto* message = dynamic_cast<HUDUnlockMessage*>(hud->topWindow());
      ASSERT_NE(message, nullptr);
      Click(message->findButton(L"ok")->rect);
      Settle();
    }
    ASSERT_EQ(map->state, TDMap::kPlaying);
  }
  int Played(const std::string& tag) const {
    int n = 0;
    for (const std::string& t : sounds.played) n += t == tag;
    return n;
  }

  TempDir dir;
  RecordingSounds sounds;
  HUDBoard board;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;

 private:
  std::string mPrevious;
};

// The sample content on the GL device at the design size.
class ScreenGlTest : public SampleScreenTest, protected GlRenderer {
 protected:
  static constexpr std::uint32_t kWidth = 1024;
  static constexpr std::uint32_t kHeight = 768;

  void SetUp() override {
    ASSERT_TRUE(EnterWorld());
    ASSERT_TRUE(OpenGl(kWidth, kHeight));
    source = std::make_unique<TDRenderImageSource>(*render);
    setImageSource(source.get());
    MakeBoard(render.get());
  }
  void TearDown() override {
    DropBoard();
    setImageSource(nullptr);
    source.reset();
    CloseGl();
    LeaveWorld();
  }

  // One frame: cleared to `clear`, then what `draw` draws with alpha blending, read back as
  // A8R8G8B8 rows from the top.
  template <class Draw>
  std::vector<std::uint32_t> Frame(Draw&& draw, const render::Color& clear = {0.0f, 0.0f, 0.0f, 1.0f}) {
    EXPECT_TRUE(render->CheckDeviceReady());
    EXPECT_EQ(render->RecordBeginScene(), QS_OK);
    {
      render::Graphics g(render.get());
      g.Clear(render::kClearTarget, clear, 1.0f, 0);
      g.SetBlendMode(render::BlendAlpha);
      draw(g);
    }
    EXPECT_EQ(render->RecordEndScene(), QS_OK);
    EXPECT_EQ(render->RecordPresent(), QS_OK);
    EXPECT_EQ(render->Replay(), QS_OK);
    return ReadBack();
  }
  // The HUD's two window passes, as the level draws them.
  std::vector<std::uint32_t> WindowsFrame() {
    return Frame([&](render::Graphics& g) {
      hud->drawWindows(g, 0);
      hud->drawWindows(g, 1);
    });
  }
  static std::uint32_t At(const std::vector<std::uint32_t>& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
  }
  // A quarter-size copy, each pixel the mean of a 4 x 4 block: it keeps the committed
  // reference pictures small.
  static std::vector<std::uint32_t> Quarter(const std::vector<std::uint32_t>& frame) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kWidth / 4) * (kHeight / 4));
    for (std::uint32_t y = 0; y < kHeight / 4; ++y) {
      for (std::uint32_t x = 0; x < kWidth / 4; ++x) {
        std::uint32_t sum[3] = {0, 0, 0};
        for (std::uint32_t dy = 0; dy < 4; ++dy) {
          for (std::uint32_t dx = 0; dx < 4; ++dx) {
            const std::uint32_t p = frame[(y * 4 + dy) * kWidth + x * 4 + dx];
            for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFFu;
          }
        }
        out[y * (kWidth / 4) + x] = 0xFF000000u | ((sum[0] / 16) << 16) | ((sum[1] / 16) << 8) | (sum[2] / 16);
      }
    }
    return out;
  }
  // The frame at a quarter of its size matched with the reference picture `name`.
  static ::testing::AssertionResult MatchesAtQuarter(const std::string& name, const std::vector<std::uint32_t>& frame) {
    return MatchesReference(name, Quarter(frame), kWidth / 4, kHeight / 4, {16, 0.002});
  }

  FakeSystem fakeSystem;
  std::unique_ptr<TDRenderImageSource> source;
};

}  // namespace test
