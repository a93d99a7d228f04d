// Windows stacked as the game stacks them, on the GL device over the sample content: the
// upper window's panel hides the one beneath, so wherever that panel lies the frame of the two
// is the upper window drawn alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Widget/FrameManager.h"
#include "Src/td/hud/menus/HUDModalInput.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "Src/td/hud/shop/HUDShopWindow.h"
#include "Src/td/options/OptionsDialog.h"
#include "Src/td/options/OptionsOpener.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "tests/td/tutorial/TutorialLevelFixture.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

using test::Channel;

class StackedWindowsGlTest : public test::TutorialLevelTest<test::ScreenGlTest> {
 protected:
  void SetUp() override {
    TutorialLevelTest::SetUp();
    board.rootLayer = &root;
  }
  void TearDown() override {
    // The dialogs go, and with them their effects' hold on the animations, before the
    // resource manager does.
    manager.RemoveAllFrames(true, true);
    manager.Update(0.0f);
    TutorialLevelTest::TearDown();
  }

  // A layer's rectangle in a layer folder of the content.
  static math::Rect LayoutRect(const std::wstring& folder, const std::wstring& layer) {
    std::unique_ptr<file::ImageContainer> layout = file::FileManager::Instance()->OpenImageContainer(folder);
    const base::ImageInfo* info = layout ? layout->FindImage(layer) : nullptr;
    return info ? info->rect : math::Rect{};
  }
  // The rectangle less its rounded corners' radius on every side.
  static math::Rect Inside(const math::Rect& r) { return {r.x + 20, r.y + 20, r.width - 40, r.height - 40}; }

  // Pixels of `r` where the two frames differ by more than a rounding on some channel.
  static int Differing(const Pixels& a, const Pixels& b, const math::Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        const std::uint32_t p = At(a, x, y), q = At(b, x, y);
        for (int shift : {16, 8, 0}) {
          if (std::abs(Channel(p, shift) - Channel(q, shift)) > 3) {
            ++n;
            break;
          }
        }
      }
    }
    return n;
  }
  // Light pixels (text) of `r`.
  static int Light(const Pixels& frame, const math::Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        n += std::min({Channel(At(frame, x, y), 16), Channel(At(frame, x, y), 8), Channel(At(frame, x, y), 0)}) > 180;
    return n;
  }

  // The lower window drawn alone has text under the upper one's panel, and the two together
  // show none of it: inside the panel, they are the upper one drawn alone.
  void ExpectHidden(const std::function<void(render::Graphics&)>& lower,
                    const std::function<void(render::Graphics&)>& upper, const math::Rect& panel) {
    ASSERT_GT(panel.width, 40);
    const math::Rect inside = Inside(panel);
    const Pixels beneath = Frame(lower);
    EXPECT_GT(Light(beneath, inside), 100) << "no text lies beneath";
    const Pixels both = Frame([&](render::Graphics& g) {
      lower(g);
      upper(g);
    });
    const Pixels alone = Frame(upper);
    EXPECT_EQ(Differing(both, alone, inside), 0);
  }

  void HudWindows(render::Graphics& g) {
    hud->drawWindows(g, 0);
    hud->drawWindows(g, 1);
  }
  // The name input as "create" or "play" opens it over the window on top.
  HUDModalInput* OpenNameInput(const wchar_t* origin) {
    map->lastMenu = origin;
    map->state = TDMap::kNewProfileName;
    hud->showNameInput();
    Settle();
    return dynamic_cast<HUDModalInput*>(hud->topWindow());
  }

  widget::FrameManager manager;
  test::WindowedScreen screen;
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
};

TEST_F(StackedWindowsGlTest, TheNameInputHidesTheMainMenuAndThePlayersList) {
  const math::Rect panel = LayoutRect(L"td/data/mm", L"panel");
  map->showMainMenu();
  Settle();
  HUDWindow* menu = hud->topWindow();
  HUDModalInput* input = OpenNameInput(L"mmenu");
  ASSERT_NE(input, nullptr);
  ExpectHidden([&](render::Graphics& g) { menu->draw(g); }, [&](render::Graphics& g) { input->draw(g); }, panel);

  hud->deleteActiveWindows();
  map->showProfiles();
  Settle();
  HUDWindow* players = hud->topWindow();
  input = OpenNameInput(L"");
  ASSERT_NE(input, nullptr);
  ExpectHidden([&](render::Graphics& g) { players->draw(g); }, [&](render::Graphics& g) { input->draw(g); }, panel);
}

TEST_F(StackedWindowsGlTest, TheOptionsHideTheInGameMenu) {
  hud->pushWindow(std::make_unique<HUDIngameMenu>(board));
  Settle();
  ASSERT_NE(dynamic_cast<HUDIngameMenu*>(hud->topWindow()), nullptr);
  ASSERT_NE(showOptionsDialog(map.get(), board, &screen, render.get(), &manager), nullptr);
  ASSERT_EQ(manager.Update(0.0f), QS_OK);
  ASSERT_EQ(manager.Update(1.0f), QS_OK);  // shown, hover fades settled
  ExpectHidden([&](render::Graphics& g) { HudWindows(g); }, [&](render::Graphics& g) { manager.Draw(&g); },
               LayoutRect(L"td/options", L"title"));
}

TEST_F(StackedWindowsGlTest, TheShopTutorialHidesTheUpgradeRows) {
  // The game's order: the tutorial's board first, the shop's layers join it; its opening
  // shows the step, whose overlay goes on top.
  map.reset();
  TDTutorial& tutorial = *TDTutorial::instance();
  tutorial.setBoard(&root, board.fontHandle(HUDBoard::kMain32_1));
  map = std::make_unique<TDMap>(TDPorts{hud.get(), &tutorial, &sounds, nullptr, nullptr});
  hud->bind(*map);
  map->showShop(0);
  Settle();
  ASSERT_NE(dynamic_cast<HUDShopWindow*>(hud->topWindow()), nullptr);
  ASSERT_TRUE(tutorial.shown());
  const layer::ImageLayer* panel = nullptr;
  for (const auto& picture : tutorial.imageLayers()) {
    if (!panel || picture->GetImage()->GetWidth() > panel->GetImage()->GetWidth()) panel = picture.get();
  }
  ASSERT_NE(panel, nullptr);
  const math::Rect rect{static_cast<int>(panel->GetPosition().x), static_cast<int>(panel->GetPosition().y),
                        static_cast<int>(panel->GetImage()->GetWidth()),
                        static_cast<int>(panel->GetImage()->GetHeight())};
  auto overlay = [&](render::Graphics& g) {
    tutorial.pictureLayer().DrawTree(&g);
    tutorial.textLayer().DrawTree(&g);
  };
  tutorial.hide();
  const Pixels shopAlone = Frame([&](render::Graphics& g) {
    HudWindows(g);
    root.DrawTree(&g);
  });
  tutorial.show();
  EXPECT_GT(Light(shopAlone, Inside(rect)), 100) << "no upgrade row's text lies beneath";
  const Pixels both = Frame([&](render::Graphics& g) {
    HudWindows(g);
    root.DrawTree(&g);
  });
  EXPECT_EQ(Differing(both, Frame(overlay), Inside(rect)), 0);
}

}  // namespace
