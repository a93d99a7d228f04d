// libFuzzer entry: any bytes as "logo/logo.ini". The names are read and the splash screens
// built from them (pictures looked up beside the list) and clicked through, without a crash
// or a hang, never holding more logos than the cap or a name with a blank.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/splash/TDSplashScreens.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    std::filesystem::create_directories(fuzz::ScratchPath("logo"));
    return true;
  }();
  (void)started;
  fuzz::WriteFile(fuzz::ScratchPath("logo/logo.ini"), data, size);
  const auto names = TDSplashScreens::readNames(TDSplashScreens::kList);
  if (names.size() > TDSplashScreens::kMaxLogos) fuzz::Fail("more names than the cap");
  for (const std::wstring& name : names) {
    if (name.find(L' ') != std::wstring::npos) fuzz::Fail("a name kept a blank");
  }
  HUDBoard board;
  TDSplashScreens splash(board, {});
  if (splash.logos().size() > names.size()) fuzz::Fail("more logos than names");
  for (std::size_t i = 0; i <= splash.logos().size() + 1 && splash.open; ++i) {
    splash.update(0.6f);
    splash.click(0, 0);
    if (splash.current() > splash.logos().size()) fuzz::Fail("past the last logo");
  }
  return 0;
}
