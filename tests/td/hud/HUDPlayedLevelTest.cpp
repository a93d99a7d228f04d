// The first sample level played through the controller's mouse handlers with the real HUD and
// with the scripted one, by the same clicks at the same places (the HUD's own buttons and spell
// slots lie where the scripted HUD keeps them): the level computes the same either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Core/File/Profiles.h"
#include "Core/Math/Random.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDScriptedHud.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameLimit = 60 * 60 * 20;

struct Outcome {
  int state = -1;
  int gold = 0, goldSpent = 0, killScore = 0, gems = 0;
  float lives = 0.0f;
  int frames = 0;
  int casts = 0;
  int icons = 0;
  bool operator==(const Outcome&) const = default;
  std::string summary() const {
    return "state " + std::to_string(state) + ", gold " + std::to_string(gold) + ", spent " +
           std::to_string(goldSpent) + ", kill score " + std::to_string(killScore) + ", gems " +
           std::to_string(gems) + ", lives " + std::to_string(lives) + ", frames " + std::to_string(frames) +
           ", casts " + std::to_string(casts) + ", icons " + std::to_string(icons);
  }
};

// Where a window's button is, for the HUD in use; nothing when the top window has none.
using Locate = std::function<std::optional<math::Rect>(const std::string&)>;

Outcome Play(TDMap& map, const Locate& locate, const std::function<bool(int)>& ready) {
  auto click = [&](int x, int y) {
    map.onMouseMove(x, y);
    map.onMouseDown(x, y);
    map.onMouseUp(x, y);
  };
  auto press = [&](const std::string& name) {
    const auto rect = locate(name);
    EXPECT_TRUE(rect) << name;
    if (rect) click(rect->x + rect->width / 2, rect->y + rect->height / 2);
  };
  Outcome out;
  math::SetRandomSeed(5);
  map.episodeIndex = 0;
  map.levelIndex = 0;
  // The fireball comes with the second level: a player who reached it plays the first again.
  map.profile().ensureLevelRecord(0, 1);
  EXPECT_EQ(map.loadLevel(), QS_OK);
  // The message joins the HUD's stack at the next update; its "ok" walks through the ids.
  for (int i = 0; i < 40 && map.state == TDMap::kUnlockMessage; ++i) {
    map.update(kFrame);
    press("ok");
  }
  EXPECT_EQ(map.state, TDMap::kPlaying);
  click(932, 28);  // the speed button
  EXPECT_EQ(map.speed, 2.0f);
  std::size_t iconsSeen = map.floatingIcons().added();
  while (map.state == TDMap::kPlaying && out.frames < kFrameLimit) {
    if (out.frames == 600) click(824, 28);  // pause
    if (out.frames == 660) click(878, 28);  // play
    // The fireball into the first live unit away from the panels, when its slot is ready.
    if (out.frames % 300 == 0 && ready(0)) {
      for (const auto& unit : map.waves().units()) {
        const int x = static_cast<int>(unit->position.x), y = static_cast<int>(unit->position.y);
        if (!unit->active || y < 100 || y > 680) continue;
        click(50, 730);
        if (map.selectedSpell == 0) {
          click(x, y);
          out.casts += map.selectedSpell == -1;
        }
        break;
      }
    }
    map.update(kFrame);
    ++out.frames;
    out.icons += static_cast<int>(map.floatingIcons().added() - iconsSeen);
    iconsSeen = map.floatingIcons().added();
  }
  out.state = map.state;
  out.gold = map.scoreKeeper().gold;
  out.goldSpent = map.scoreKeeper().goldSpent;
  out.killScore = map.scoreKeeper().killScore;
  out.gems = map.scoreKeeper().gems;
  out.lives = map.lives;
  return out;
}

class HUDPlayedLevelTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  }
};

TEST_F(HUDPlayedLevelTest, TheRealHudPlaysTheSampleLevelAsTheScriptedOne) {
  Outcome scripted;
  {
    test::ScriptedHud hud;
    TDPorts ports;
    ports.hud = &hud;
    TDMap map(ports);
    hud.setMap(map);
    auto locate = [&](const std::string& name) -> std::optional<math::Rect> {
      const auto box = hud.buttonBox(name);
      if (!box) return std::nullopt;
      return math::Rect{box->x, box->y, box->width, box->height};
    };
    scripted = Play(map, locate, [&](int slot) { return hud.spellIdAt(slot) >= 0 && hud.cooldownLeft(slot) <= 0.0f; });
  }
  // A fresh player again: nothing the first run saved.
  std::filesystem::remove_all(std::filesystem::path(dir.Path()) / "user");
  std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "user");
  file::Profiles::Instance()->Load();
  Outcome real;
  {
    HUDBoard board;
    HUD hud(board);
    TDPorts ports;
    ports.hud = &hud;
    TDMap map(ports);
    hud.bind(map);
    auto locate = [&](const std::string& name) -> std::optional<math::Rect> {
      HUDWindow* top = hud.topWindow();
      const TDButtonFrame* button = top ? top->findButton(std::wstring(name.begin(), name.end())) : nullptr;
      if (!button) return std::nullopt;
      return button->rect;
    };
    real = Play(map, locate, [&](int slot) {
      const HUDSpellButton* button = hud.spellButton(slot);
      return button && !button->cooling();
    });
    // The level's end opened the result window, which answers "done".
    hud.update(kFrame);
    EXPECT_NE(dynamic_cast<HUDLevelResultWindow*>(hud.topWindow()), nullptr);
    EXPECT_TRUE(locate("done"));
  }
  SCOPED_TRACE("scripted: " + scripted.summary());
  SCOPED_TRACE("real: " + real.summary());
  EXPECT_NE(scripted.state, TDMap::kPlaying);
  EXPECT_GT(scripted.casts, 0);
  EXPECT_GT(scripted.killScore, 0);
  EXPECT_EQ(real, scripted);
}

}  // namespace
