#pragma once
// One step of the tutorial script: the event that starts it, the event that ends it, the
// commands run at each, and the overlay it shows while active.

#include <map>
#include <memory>
#include <string>

#include "Src/td/tutorial/TDTutorialCommand.h"

namespace file {
class ImageContainer;
}
namespace tinyxml2 {
class XMLElement;
}

class TDMap;
class TDProfile;

class TDTutorialStep {
 public:
  enum State { kNew = 0, kActive = 1, kDone = 2 };
  // What an event did to the step.
  enum class Outcome { kNone, kActivated, kCompleted };

  explicit TDTutorialStep(file::ImageContainer* folder) : mFolder(folder) {}

  // Reads a "step" element. False, with a log line naming `source`, when the step lacks what
  // it needs ("activate", "complete", "condition", "show" or its "folder"); a "text" without
  // "string" or "place" and a "cmd" without "param" are left out with a log line. The state
  // is read from the profile only for a step that was read.
  bool readFromXML(const tinyxml2::XMLElement& element, TDProfile& profile, const std::wstring& source);

  // The condition: any level unless shop is -1, then only the level of its episode and
  // level indices (and none without a level controller).
  bool conditionHolds(const TDMap* map) const;
  // Offers an event, with the state read from the profile first: a new step whose condition
  // holds starts on its "activate" event, an active one ends on its "complete" event. The
  // caller shows or clears the overlay by the outcome.
  Outcome onEvent(const std::wstring& event, TDProfile& profile, TDMap* map);
  // State 1 saved, then the commands run (on the level, when there is one).
  void activate(TDProfile& profile, TDMap* map);
  // State 2 saved, then the closing commands run.
  void complete(TDProfile& profile, TDMap* map);

  int id = 0;
  int state = kNew;
  std::wstring activateEvent;
  std::wstring completeEvent;
  int level = 0;
  int episode = 0;
  int shop = 0;
  std::unique_ptr<TDTutorialCommandList> commands;
  std::unique_ptr<TDTutorialCommandList> closingCommands;
  std::wstring showFolder;
  // Place (a layer name of the picture folder) -> localised text.
  std::map<std::wstring, std::wstring> texts;

  file::ImageContainer* folder() const { return mFolder; }

 private:
  file::ImageContainer* mFolder;  // the tutorial's
};
