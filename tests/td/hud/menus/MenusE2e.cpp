// The players' list through the real window: SDL mouse, key and text events into the real
// Game create, select, rename and delete players; "profiles.xml" is read after each step.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "Core/Base/Encoding.h"
#include "Framework/App/GameWindow.h"
#include "Platform/Window/Window.h"
#include "Src/td/Game.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/menus/HUDConfirmProfileDeletionDialog.h"
#include "Src/td/hud/menus/HUDModalInput.h"
#include "Src/td/hud/menus/HUDProfiles.h"
#include "tests/td/e2e/GameDriver.h"

namespace {

class MenusE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Start({})) << driver.error;
    driver.Step(2);
    // The players' list as the main menu's strip opens it.
    driver.hud().deleteActiveWindows();
    driver.map().showProfiles();
    driver.Step(2);
    ASSERT_NE(List(), nullptr);
  }

  HUDProfiles* List() { return dynamic_cast<HUDProfiles*>(driver.hud().topWindow()); }
  HUDModalInput* Input() { return dynamic_cast<HUDModalInput*>(driver.hud().topWindow()); }
  void Press(const HUDOverButtonWindow& window, const std::wstring& name) {
    ASSERT_TRUE(driver.Press(window, name)) << base::WideToUtf8(name);
  }
  void PressRow(int row) {
    const math::Rect& r = List()->textRects().at(L"profile" + std::to_wstring(row))->rect;
    driver.ClickDesign(static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f,
                       static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
    driver.Step(2);
  }
  void Type(const char* utf8) { driver.Type(utf8); }
  void Erase(int count) { driver.Erase(count); }
  // A new player named `name` through "create", the input and "ok".
  void Create(const char* name) {
    Press(*List(), L"create");
    ASSERT_EQ(driver.map().state, TDMap::kNewProfileName);
    ASSERT_NE(Input(), nullptr);
    Erase(static_cast<int>(Input()->text().size()));
    Type(name);
    ASSERT_EQ(base::WideToUtf8(Input()->text()), name);
    Press(*Input(), L"ok");
    ASSERT_EQ(driver.map().state, TDMap::kProfiles);
    ASSERT_NE(List(), nullptr);
  }
  std::string Xml() const { return driver.profilesXml(); }
  static bool Has(const std::string& xml, const std::string& text) { return xml.find(text) != std::string::npos; }

  e2e::GameDriver driver;
};

TEST_F(MenusE2eTest, TypeSelectRenameAndDeleteAPlayerThroughTheWindow) {
  Create("Tester");
  EXPECT_TRUE(Has(Xml(), "name=\"Tester\""));
  EXPECT_TRUE(Has(Xml(), "currentProfile=\"Tester\""));
  Create("Other");
  EXPECT_TRUE(Has(Xml(), "currentProfile=\"Other\""));

  // Select the first row.
  PressRow(1);
  EXPECT_EQ(driver.map().profile().currentName(), L"Tester");
  EXPECT_TRUE(Has(Xml(), "currentProfile=\"Tester\""));

  // Rename it: the input starts from the name; two more letters.
  Press(*List(), L"rename");
  ASSERT_EQ(driver.map().state, TDMap::kRenameProfile);
  ASSERT_NE(Input(), nullptr);
  EXPECT_EQ(Input()->text(), L"Tester");
  Type("s2");
  Press(*Input(), L"ok");
  EXPECT_EQ(driver.map().state, TDMap::kProfiles);
  std::string xml = Xml();
  EXPECT_TRUE(Has(xml, "name=\"Testers2\""));
  EXPECT_FALSE(Has(xml, "name=\"Tester\""));
  EXPECT_TRUE(Has(xml, "currentProfile=\"Testers2\""));

  // Delete it: the question on the board, confirmed by its button.
  Press(*List(), L"delete");
  HUDWindow* dialog = nullptr;
  ASSERT_TRUE(driver.StepUntil(
      [&] {
        dialog = driver.hud().board().modalDialog.get();
        return dialog != nullptr;
      },
      10));
  auto* asked = dynamic_cast<HUDConfirmProfileDeletionDialog*>(dialog);
  ASSERT_NE(asked, nullptr);
  Press(*asked, L"ok");
  driver.Step(2);
  EXPECT_EQ(driver.hud().board().modalDialog, nullptr);
  xml = Xml();
  EXPECT_FALSE(Has(xml, "name=\"Testers2\""));
  EXPECT_TRUE(Has(xml, "name=\"Other\""));
  EXPECT_EQ(driver.map().profile().currentName(), L"Other");
  EXPECT_TRUE(Has(xml, "currentProfile=\"Other\""));
}

}  // namespace
