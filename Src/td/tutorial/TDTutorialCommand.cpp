/*
 * Reads the tutorial's commands from the script's "cmd" elements and applies them to a running
 * level. A list keeps its commands in file order, and run walks them in that order, so two
 * commands of one name both take effect, the later one last.
 */
#include "Src/td/tutorial/TDTutorialCommand.h"

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDXml.h"

std::unique_ptr<TDTutorialCommand> TDTutorialCommand::readFromXML(const tinyxml2::XMLElement& element,
                                                                  const std::wstring& source) {
  const char* param = element.Attribute("param");
  if (!param) {
    QS_LOG(L"%s(%d): a tutorial command without \"param\" is left out\n") << source << element.GetLineNum();
    return nullptr;
  }
  auto command = std::make_unique<TDTutorialCommand>();
  // The name is converted from UTF-8 to the wide string that run compares against.
  command->param = base::ToWide(param, base::EncodingUtf8);
  command->value = xmlInt(element, "value");
  return command;
}

std::unique_ptr<TDTutorialCommandList> TDTutorialCommandList::readFromXML(const tinyxml2::XMLElement& element,
                                                                          const std::wstring& source) {
  auto list = std::make_unique<TDTutorialCommandList>();
  // Only "cmd" children are visited, and a skipped one leaves no gap, so the list can be shorter
  // than the element's children.
  for (const tinyxml2::XMLElement* cmd = element.FirstChildElement("cmd"); cmd; cmd = cmd->NextSiblingElement("cmd")) {
    if (auto command = TDTutorialCommand::readFromXML(*cmd, source)) list->commands.push_back(std::move(command));
  }
  return list;
}

void TDTutorialCommandList::run(TDMap& map) const {
  for (const auto& command : commands) {
    const std::wstring& name = command->param;
    const int value = command->value;
    // Names must match exactly. A "pause" value other than 0 or 1 leaves the speed as it is and
    // only refreshes the speed buttons.
    if (name == L"pause") {
      if (value == 0) map.speed = 1.0f;
      if (value == 1) map.speed = 0.0f;
      map.updateSpeedButtons();
    } else if (name == L"dropChanceOverride") {
      // The override is saved in the profile as well as set on the level, so it is kept beyond
      // this level controller. A value of 30 gives an override of 30.0f.
      map.profile().setTutorialParam(L"dropChanceOverride", value);
      map.dropChanceOverride = static_cast<float>(value);
    } else if (name == L"blockShop") {
      map.hud().setBlockShop(value);
    } else if (name == L"blockUI") {
      map.hud().setBlockUI(value);
    } else if (name == L"addGems") {
      map.scoreKeeper().addGems(value);
    } else if (name == L"addMoney") {
      map.scoreKeeper().addGold(value);
    } else if (name == L"spot") {
      map.reservedSpot = value;
    } else if (name == L"resetSpell") {
      map.hud().resetSpellCooldowns();
    }
  }
}
