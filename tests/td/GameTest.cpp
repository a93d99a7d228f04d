// The program's application object on scripted windows and the null device, in a copy of
// the sample content: "--pack x" writes data.dat, and the game then starts its board with the
// first level from the pack alone; without the pack it still starts and says on stderr what
// is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "Core/Base/SingletoneRegistry.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/App/GameWindow.h"
#include "Framework/Gui/PackScreen.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/BaseBoard.h"
#include "Platform/Gpu/NullDevice.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "Src/td/Game.h"
#include "Src/td/GameWindow.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    mSavedDirectory = cwd;
    fakeSystem.executablePath = temp / "towerdefence";
    fakeSystem.folders[platform::UserFolderKind::AppData] = {platform::FolderStatus::Ok, temp / "data"};
    system.monitors = {{0, 0, 1920, 1080, 0, 0, 1920, 1040, true}};
    std::filesystem::copy(std::string(TD_CONTENT_DIR) + "/td", temp / "td", std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    ASSERT_EQ(chdir(mSavedDirectory.c_str()), 0);
  }

  // A fresh Game started with these arguments (among fresh singletons unless `keep`); Init's
  // result.
  QSResultEnum Start(std::vector<std::wstring> arguments, bool keep = false) {
    if (!keep) base::SingletoneRegistry::DestroyAll();
    game = static_cast<Game*>(app::Application::Instance());
    framework::GameApplication::Environment environment;
    environment.windowSystem = &system;
    environment.deviceFactory = [] { return std::make_unique<gpu::NullFactory>(); };
    environment.singleInstance = false;
    game->SetEnvironment(environment);
    game->SetArguments(std::move(arguments));
    if (game->InitSystem() != QS_OK) return QS_FAIL;
    return game->Init();
  }

  test::TempDir temp;
  test::FakeSystem fakeSystem;
  platform::ScriptedWindowSystem system;
  Game* game = nullptr;

 private:
  std::string mSavedDirectory;
};

TEST_F(GameTest, PacksThenStartsTheBoardFromThePack) {
  ASSERT_EQ(Start({L"--pack", L"x"}), QS_OK);
  ASSERT_TRUE(std::filesystem::exists(temp / "data.dat"));
  EXPECT_NE(dynamic_cast<gui::PackScreen*>(game->GetScreen()), nullptr);
  // Packing opens a window whatever the profile says (no fullscreen on a headless machine).
  EXPECT_TRUE(game->GetWindow()->IsWindowed());
  // The loose files go: whatever the game shows now comes from the pack.
  std::filesystem::remove_all(temp / "td");

  fakeSystem.debugOutput.clear();
  ASSERT_EQ(Start({}), QS_OK);
  EXPECT_EQ(fakeSystem.debugOutput.find("data.dat is missing"), std::string::npos);
  // A profile without a screen mode starts fullscreen.
  EXPECT_FALSE(game->GetWindow()->IsWindowed());
  EXPECT_EQ(system.Record(game->GetWindow()->GetHandle())->title, "Tower Defence");
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(game->UpdateFrame(1.0f / 60.0f), QS_OK);

  ASSERT_NE(dynamic_cast<GameWindow*>(game->GetScreen()), nullptr);
  ASSERT_NE(game->getMap(), nullptr);
  // The board opens on the logos (the main menu once they are over); the first level then
  // starts from the pack.
  EXPECT_TRUE(game->getMap()->state == TDMap::kSplash || game->getMap()->state == TDMap::kMainMenu);
  ASSERT_EQ(game->getMap()->loadLevel(), QS_OK);
  EXPECT_EQ(game->getMap()->levelPath, L"td/level_01_01.xml");
  EXPECT_TRUE(game->getMap()->state == TDMap::kUnlockMessage || game->getMap()->state == TDMap::kPlaying);
  EXPECT_FALSE(game->getMap()->spots().empty());
  EXPECT_FALSE(render::ParticleSystem::Instance()->GetTemplates().empty());
  ASSERT_NE(game->loadingImage(), nullptr);
}

// The game's pictures are textures of its renderer, and none of them outlives it, even when
// the sprite registry was made before the game and so would go after it (ASan holds it).
TEST_F(GameTest, SpritePicturesAreTexturesThatGoBeforeTheRenderer) {
  base::SingletoneRegistry::DestroyAll();
  TDResources* sprites = TDResources::Instance();
  ASSERT_EQ(Start({}, true), QS_OK);
  ASSERT_EQ(TDResources::Existing(), sprites) << "made before the game";
  TDSpriteSet* set = sprites->getSpriteSetByName(L"td/enemy_spot");
  ASSERT_FALSE(set->frames("").empty());
  ASSERT_NE(set->frames("").front()->image, nullptr);
  // The level's pictures get their pixels when a level starts, not before the main menu.
  EXPECT_EQ(set->frames("").front()->image->GetDeviceTexture(), nullptr);
  sprites->loadImages();
  EXPECT_NE(set->frames("").front()->image->GetDeviceTexture(), nullptr);
  ASSERT_EQ(game->UpdateFrame(1.0f / 60.0f), QS_OK);
  base::SingletoneRegistry::DestroyAll();
}

TEST_F(GameTest, WithoutThePackItStartsAndSaysWhatIsMissing) {
  ASSERT_EQ(Start({}), QS_OK);
  EXPECT_NE(fakeSystem.debugOutput.find("data.dat is missing"), std::string::npos) << fakeSystem.debugOutput;
  ASSERT_NE(game->GetScreen(), nullptr);
  EXPECT_EQ(game->UpdateFrame(1.0f / 60.0f), QS_OK);
}

}  // namespace
