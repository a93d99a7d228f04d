// libFuzzer entry: any bytes as "td/tutorial.xml". The steps are read (with their progress
// records in a scratch profile), and every step is offered its own events and a stranger's
// without a level, without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "Core/Base/Encoding.h"
#include "Core/File/Profiles.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    fuzz::UseScratchUserFolder();
    file::Profiles::Instance()->Load();
    return true;
  }();
  (void)started;
  const std::string path = fuzz::ScratchPath("tutorial.xml");
  fuzz::WriteFile(path, data, size);
  TDProfile profile(*file::Profiles::Instance());
  const auto steps = TDTutorial::readSteps(base::ToWide(path, base::EncodingUtf8), nullptr, profile);
  std::set<int> ids;
  for (const auto& step : steps) {
    if (!ids.insert(step->id).second) fuzz::Fail("two steps share an id");
    for (const std::wstring& event : {step->activateEvent, step->completeEvent, std::wstring(L"x")}) {
      step->onEvent(event, profile, nullptr);
    }
    if (step->state < TDTutorialStep::kNew || step->state > TDTutorialStep::kDone) fuzz::Fail("a state out of range");
  }
  return 0;
}
