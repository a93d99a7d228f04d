/*
 * Reads one step of the tutorial script and moves it through its states (new, active, done) on the
 * events offered to it. The profile is the record of the state: onEvent reads it again before each
 * offer, and activate and complete write it before running their commands. A step reset or
 * finished elsewhere is therefore seen at its next event.
 */
#include "Src/td/tutorial/TDTutorialStep.h"

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDXml.h"

namespace {

std::wstring Wide(const char* text) { return base::ToWide(text, base::EncodingUtf8); }

}  // namespace

bool TDTutorialStep::readFromXML(const tinyxml2::XMLElement& element, TDProfile& profile,
                                 const std::wstring& source) {
  const int line = element.GetLineNum();
  const char* activate = element.Attribute("activate");
  const char* complete = element.Attribute("complete");
  const tinyxml2::XMLElement* condition = element.FirstChildElement("condition");
  const tinyxml2::XMLElement* show = element.FirstChildElement("show");
  const char* showFolderName = show ? show->Attribute("folder") : nullptr;
  // Only the first lack in this order is logged: a step with neither "activate" nor "show" is
  // reported as lacking "activate".
  const char* missing = !activate          ? "\"activate\""
                        : !complete        ? "\"complete\""
                        : !condition       ? "\"condition\""
                        : !show            ? "\"show\""
                        : !showFolderName ? "the \"folder\" of \"show\""
                                           : nullptr;
  if (missing) {
    QS_LOG(L"%s(%d): a tutorial step without %s is left out\n") << source << line << Wide(missing);
    return false;
  }
  id = xmlInt(element, "id");
  activateEvent = Wide(activate);
  completeEvent = Wide(complete);
  shop = xmlInt(*condition, "shop");
  level = xmlInt(*condition, "level");
  episode = xmlInt(*condition, "episode");
  showFolder = Wide(showFolderName);
  // A later text for the same place replaces the earlier one. Each text is looked up by its key
  // once, here at load time.
  for (const tinyxml2::XMLElement* text = show->FirstChildElement("text"); text;
       text = text->NextSiblingElement("text")) {
    const char* key = text->Attribute("string");
    const char* place = text->Attribute("place");
    if (!key || !place) {
      QS_LOG(L"%s(%d): a tutorial text without \"string\" or \"place\" is left out\n") << source << text->GetLineNum();
      continue;
    }
    texts[Wide(place)] = LocalStrings::instance().get(Wide(key));
  }
  // Without "cmds" or "onComplete" the list stays null, and activate or complete then run nothing.
  if (const tinyxml2::XMLElement* cmds = element.FirstChildElement("cmds")) {
    commands = TDTutorialCommandList::readFromXML(*cmds, source);
  }
  if (const tinyxml2::XMLElement* closing = element.FirstChildElement("onComplete")) {
    closingCommands = TDTutorialCommandList::readFromXML(*closing, source);
  }
  state = profile.getTutorialStepState(id);
  return true;
}

bool TDTutorialStep::conditionHolds(const TDMap* map) const {
  // Example: with shop -1, episode 2 and level 3, the step holds only on a level whose episode
  // index is 2 and whose level index is 3.
  if (shop != -1) return true;
  return map && map->episodeIndex == episode && map->levelIndex == level;
}

TDTutorialStep::Outcome TDTutorialStep::onEvent(const std::wstring& event, TDProfile& profile, TDMap* map) {
  state = profile.getTutorialStepState(id);
  if (state == kDone) return Outcome::kNone;
  // Activation returns at once. A step whose two events are the same therefore starts on one offer
  // and ends only on a later one.
  if (state == kNew && event == activateEvent && conditionHolds(map)) {
    activate(profile, map);
    return Outcome::kActivated;
  }
  if (state == kActive && event == completeEvent && conditionHolds(map)) {
    complete(profile, map);
    return Outcome::kCompleted;
  }
  return Outcome::kNone;
}

void TDTutorialStep::activate(TDProfile& profile, TDMap* map) {
  state = kActive;
  // The state is saved even without a level. The commands are then not run at all, and they are
  // not run later either.
  profile.setTutorialStepState(id, kActive);
  if (commands && map) commands->run(*map);
}

void TDTutorialStep::complete(TDProfile& profile, TDMap* map) {
  state = kDone;
  profile.setTutorialStepState(id, kDone);
  if (closingCommands && map) closingCommands->run(*map);
}
