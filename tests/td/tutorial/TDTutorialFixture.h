#pragma once
// A level world with the real tutorial installed as the level's tutorial port: two small
// levels of episode 1, a picture folder with step overlays, strings, and a HUD that records
// the tutorial's blocks.

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "tests/support/ImageFiles.h"
#include "tests/td/support/TDLayerFolder.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"
#include "tests/td/support/TDSheetRow.h"

namespace test {

struct TutorialHud : RecordingHud {
  void setBlockUI(int value) override { block = value; }
  void setBlockShop(int value) override { shopBlock = value; }
  // The button under the pointer, wherever it is.
  std::string click(int, int) override { return name; }
  int shopBlock = 0;
  std::string name;
};

// A step element; `body` goes inside it after the condition and show elements.
inline std::string StepXml(int id, const std::string& activate, const std::string& complete,
                           const std::string& body = "", const std::string& condition = "<condition/>",
                           const std::string& show = "<show folder=\"none\"/>") {
  return "<step id=\"" + std::to_string(id) + "\" activate=\"" + activate + "\" complete=\"" + complete + "\">" +
         condition + show + body + "</step>";
}

inline std::string Cmds(const std::string& element, const std::vector<std::pair<std::string, int>>& commands) {
  std::string xml = "<" + element + ">";
  for (const auto& [name, value] : commands) {
    xml += "<cmd param=\"" + name + "\" value=\"" + std::to_string(value) + "\"/>";
  }
  return xml + "</" + element + ">";
}

class TDTutorialTest : public TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    Put("td/units_sheet.csv", SheetRow({{"id", "1"}, {"health", "10"}, {"strength", "1"}, {"speed", "30"},
                                        {"cost", "5"}, {"fps", "10"}}));
    const std::string level =
        "<li>x/td/data/none/</li><budget>120</budget><waves/>"
        "<points><p id=\"1\" x=\"0\" y=\"100\"><param name=\"spawn\" value=\"1\"/></p>"
        "<p id=\"2\" x=\"200\" y=\"100\"><param name=\"goal\" value=\"1\"/></p></points>"
        "<links><l sid=\"1\" eid=\"2\" anchor_x=\"100\" anchor_y=\"100\"/></links><spots/>";
    PutLevel("td/level_01_01.xml", level);
    PutLevel("td/level_01_02.xml", level);
    Put("td/strings.csv", "\xEF\xBB\xBFhello;Hello there\r\nclick;Click here\r\n");
    // Step folder "a": two pictures and two text places; "b": one picture.
    Put("td/data/tutorial/layers.xml", LayersXml({{"a/arrow", 100, 200, 8, 4},
                                                  {"a/panel", 300, 400, 20, 10},
                                                  {"a/title", 310, 402, 100, 30},
                                                  {"a/text", 320, 440, 60, 21},
                                                  {"b/arrow", 50, 60, 8, 4}}));
    Put("td/data/tutorial/a/arrow.png", PngFile(std::vector<std::uint32_t>(8 * 4, 0xFFFF0000u), 8, 4));
    Put("td/data/tutorial/a/panel.png", PngFile(std::vector<std::uint32_t>(20 * 10, 0xFF0000FFu), 20, 10));
    Put("td/data/tutorial/b/arrow.png", PngFile(std::vector<std::uint32_t>(8 * 4, 0xFF00FF00u), 8, 4));
  }
  void TearDown() override {
    map.reset();  // it reaches the tutorial until its end
    TDLevelTest::TearDown();
  }

  void PutScript(const std::string& steps) { Put("td/tutorial.xml", "<tutorial>" + steps + "</tutorial>"); }
  TDTutorial& Tutorial() { return *TDTutorial::instance(); }
  TDPorts Ports() { return TDPorts{&hud, &Tutorial(), &sounds, nullptr}; }

  // A new level controller with the tutorial, started on that level of episode 1.
  TDMap& Start(int level = 0) {
    map.reset();
    map = std::make_unique<TDMap>(Ports());
    map->levelIndex = level;
    EXPECT_EQ(map->loadLevel(), QS_OK) << system.debugOutput;
    CloseUnlockMessage(*map);
    return *map;
  }

  // The step's state as the profile holds it.
  static int State(int id) { return TDProfile(*file::Profiles::Instance()).getTutorialStepState(id); }
  static void SetState(int id, int state) { TDProfile(*file::Profiles::Instance()).setTutorialStepState(id, state); }

  // The program ends and starts again on the same folders ("profiles.xml" stays).
  void Restart() {
    map.reset();
    base::SingletoneRegistry::DestroyAll();
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
  }

  TutorialHud hud;
  RecordingSounds sounds;
  std::unique_ptr<TDMap> map;
};

}  // namespace test
