#pragma once
// The logos the game opens with: each fades in from black, holds and fades out, with a
// "skip" hint below; a click moves on to the next. The list is the loose file
// "logo/logo.ini"; when the last logo is over the window closes and the main menu opens.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/td/hud/HUDWindow.h"
#include "Src/td/hud/splash/SplashLogo.h"

class TDSplashScreens : public HUDWindow {
 public:
  static constexpr const wchar_t* kList = L"logo/logo.ini";
  static constexpr const wchar_t* kFolder = L"logo/";
  static constexpr const wchar_t* kMusic = L"td/data/music/main_menu.ogg";
  static constexpr float kTextY = 745.0f;
  static constexpr float kLogoY = 384.0f;
  // More names than anyone shows at start are a broken file: the rest is ignored (logged).
  static constexpr std::size_t kMaxLogos = 32;

  // Reads the list, makes the pictures (a name whose picture cannot be made is left out,
  // logged) and starts the menu music. `whenClosed` runs when the window has closed (the
  // main menu opens).
  TDSplashScreens(HUDBoard& board, std::function<void()> whenClosed);
  ~TDSplashScreens() override;

  // The picture names of a list, in file and line order: on every non-empty line, blanks
  // removed, the second ';' field split at ','. At most kMaxLogos.
  static std::vector<std::wstring> readNames(const std::wstring& path);

  void draw(render::Graphics& graphics) override;
  // Runs the current logo's clock; closes once the last is over (at once without logos).
  void update(float dt) override;
  void onClosed() override;
  // Skips the rest of the current logo: "done" after the last, else empty.
  std::string click(int x, int y) override;

  const std::vector<std::unique_ptr<SplashLogo>>& logos() const { return mLogos; }
  std::size_t current() const { return mCurrent; }

 private:
  std::vector<std::unique_ptr<SplashLogo>> mLogos;
  std::size_t mCurrent = 0;
  std::wstring mSkipText;
  std::function<void()> mWhenClosed;
};
