// The options dialog through the real window: SDL mouse events into the real Game open it
// from the main menu and from the in-game menu, step and drag the music volume, switch the
// display and close it; "profiles.xml" holds both volumes afterwards.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "Core/Sound/SoundSystem.h"
#include "Framework/Widget/FrameManager.h"
#include "Src/td/Game.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDButton.h"
#include "Src/td/hud/HUDOverButtonWindow.h"
#include "Src/td/options/OptionsDialog.h"
#include "Src/td/options/TamselButton.h"
#include "Src/td/options/TamselSlider.h"
#include "Src/td/options/TamselSwitchButton.h"
#include "tests/td/e2e/GameDriver.h"

namespace {

class OptionsE2eTest : public ::testing::Test {
 protected:
  // On a monitor of that size (1024 x 768 windowed does not fit 720 rows: fullscreen).
  ::testing::AssertionResult Start(int monitorWidth, int monitorHeight) {
    e2e::GameDriver::Options options;
    options.monitorWidth = monitorWidth;
    options.monitorHeight = monitorHeight;
    if (!driver.Start(options)) return ::testing::AssertionFailure() << driver.error;
    driver.Step(2);
    return ::testing::AssertionSuccess();
  }

  OptionsDialog* Dialog() const {
    for (const auto& entry : driver.game().GetFrameManager()->GetFrames()) {
      if (auto* dialog = dynamic_cast<OptionsDialog*>(entry.frame)) return dialog;
    }
    return nullptr;
  }
  // Pressed where the window shows it.
  void PressWindowButton(const std::wstring& name) {
    auto* window = dynamic_cast<HUDOverButtonWindow*>(driver.hud().topWindow());
    ASSERT_NE(window, nullptr);
    const HUDButtonOver* button = window->findOverButton(name);
    ASSERT_NE(button, nullptr);
    const math::Rect& r = button->normalFrame().rect;
    driver.ClickDesign(static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f + button->offsetX,
                       static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
  }
  // Opened and its show effect over.
  OptionsDialog* OpenedBy(const std::wstring& button) {
    PressWindowButton(button);
    OptionsDialog* dialog = Dialog();
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    EXPECT_TRUE(dialog->IsDisabled());  // animating in
    driver.Step(20);
    EXPECT_FALSE(dialog->IsDisabled());
    return dialog;
  }
  template <class Control>
  void Click(const Control* control) {
    ASSERT_NE(control, nullptr);
    driver.ClickDesign(control->GetPosition().x, control->GetPosition().y);
  }
  void CloseWithOk(OptionsDialog* dialog) {
    Click(dialog->GetOkButton());
    driver.Step(20);
    EXPECT_EQ(Dialog(), nullptr);
  }
  // The profile's value of a volume element in the file.
  float FileVolume(const char* element) const {
    tinyxml2::XMLDocument xml;
    if (xml.LoadFile((driver.userFolder() + "/profiles.xml").c_str()) != tinyxml2::XML_SUCCESS) return -1.0f;
    for (const tinyxml2::XMLElement* p = xml.RootElement() ? xml.RootElement()->FirstChildElement() : nullptr; p;
         p = p->NextSiblingElement()) {
      if (const tinyxml2::XMLElement* v = p->FirstChildElement(element)) return v->FloatAttribute("v", -1.0f);
    }
    return -1.0f;
  }

  e2e::GameDriver driver;
};

TEST_F(OptionsE2eTest, FromTheMainMenuTheVolumesAreSetAndSaved) {
  ASSERT_TRUE(Start(1280, 720));
  driver.hud().deleteActiveWindows();
  driver.map().showMainMenu();
  driver.Step(2);
  OptionsDialog* dialog = OpenedBy(L"options");
  ASSERT_NE(dialog, nullptr);
  SoundSystem& sound = *SoundSystem::Instance();
  const float start = sound.GetMusicVolume();
  ASSERT_EQ(start, 1.0f);

  Click(dialog->GetMusicMinus());
  Click(dialog->GetMusicMinus());
  EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.5f);

  // The knob dragged 70 design pixels left, through the window's events.
  TamselSlider* slider = dialog->GetMusicSlider();
  const float x = slider->GetPosition().x + slider->GetKnobX(), y = slider->GetPosition().y;
  const math::Vector2 from = driver.ToWindow(x + 0.5f, y + 0.5f);
  const math::Vector2 to = driver.ToWindow(x - 70.0f + 0.5f, y + 0.5f);
  driver.MouseMove(static_cast<int>(from.x), static_cast<int>(from.y));
  driver.Step();
  driver.MouseDown(static_cast<int>(from.x), static_cast<int>(from.y));
  driver.Step();
  driver.MouseMove(static_cast<int>(to.x), static_cast<int>(to.y));
  driver.Step();
  EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.5f);  // not while dragging
  driver.MouseUp(static_cast<int>(to.x), static_cast<int>(to.y));
  driver.Step();
  const float dragged = sound.GetMusicVolume();
  EXPECT_LT(dragged, 0.4f);
  EXPECT_GT(dragged, 0.2f);
  EXPECT_FLOAT_EQ(slider->GetValue(), dragged);

  Click(dialog->GetSoundMinus());
  EXPECT_FLOAT_EQ(sound.GetSoundVolume(), 0.75f);

  // Fullscreen because the window does not fit: asking for the window changes nothing.
  ASSERT_TRUE(driver.game().isFullscreen());
  ASSERT_TRUE(dialog->GetFullscreenSwitch()->IsOn());
  Click(dialog->GetWindowSwitch());
  driver.Step(5);
  EXPECT_TRUE(driver.game().isFullscreen());
  EXPECT_TRUE(dialog->GetFullscreenSwitch()->IsOn());
  EXPECT_FALSE(dialog->GetWindowSwitch()->IsOn());
  CloseWithOk(dialog);
  EXPECT_FLOAT_EQ(FileVolume("music"), dragged);
  EXPECT_FLOAT_EQ(FileVolume("sound"), 0.75f);
}

TEST_F(OptionsE2eTest, FromTheInGameMenuTheDisplayAndTheDeveloperKeysSwitch) {
  ASSERT_TRUE(Start(1920, 1080));
  ASSERT_TRUE(driver.ReachLevel(0, 0));
  driver.hud().deleteActiveWindows();  // the unlock message of the first level
  driver.Step(2);
  driver.map().state = TDMap::kPlaying;
  driver.map().pause();  // the in-game menu, as Escape or the HUD's options button opens it
  driver.Step(2);
  OptionsDialog* dialog = OpenedBy(L"options");
  ASSERT_NE(dialog, nullptr);
  ASSERT_FALSE(driver.game().isFullscreen());
  EXPECT_TRUE(dialog->GetWindowSwitch()->IsOn());
  Click(dialog->GetFullscreenSwitch());
  driver.Step(5);
  EXPECT_TRUE(driver.game().isFullscreen());
  EXPECT_TRUE(dialog->GetFullscreenSwitch()->IsOn());
  EXPECT_FALSE(dialog->GetWindowSwitch()->IsOn());
  EXPECT_TRUE(driver.map().profile().isFullscreen());
  Click(dialog->GetWindowSwitch());
  driver.Step(5);
  EXPECT_FALSE(driver.game().isFullscreen());
  EXPECT_TRUE(dialog->GetWindowSwitch()->IsOn());
  EXPECT_FALSE(driver.map().profile().isFullscreen());
  EXPECT_FALSE(driver.map().developerKeys);
  Click(dialog->GetCheatButton());
  EXPECT_TRUE(driver.map().developerKeys);
  CloseWithOk(dialog);
}

}  // namespace
