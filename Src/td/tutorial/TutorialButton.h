#pragma once
// The tutorial's skip button: a layer button from the skip container whose click asks the
// player to confirm leaving the tutorial.

#include <memory>
#include <string>

// TextLayer.h reads its font handle inline and needs the complete type.
#include "Core/Render/Font.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/hud/HUDLayerButton.h"
#include "Src/td/tutorial/TDTutorial.h"

namespace file {
class ImageContainer;
}
class HUD;

// The button's two pictures. A base of the button, so that they exist before its layers are
// made from them and go after those layers.
struct TutorialButtonPictures {
  TDFrameEntry normal;
  TDFrameEntry over;
};

class TutorialButton : private TutorialButtonPictures, public HUDLayerButton, public TDTutorialSkipButton {
 public:
  static constexpr const wchar_t* kOver = L"button/b4_over";
  static constexpr const wchar_t* kNormal = L"button/b4_normal";
  static constexpr const wchar_t* kLabel = L"tutorial_skip_label";

  // The button of the skip container, centred on its over picture's rectangle; null (logged)
  // when the container lacks either picture.
  static std::unique_ptr<TutorialButton> make(HUD& hud, file::ImageContainer& skipFolder);
  // The tutorial makes its skip buttons with make on this HUD (which must outlive them: they
  // go with the level controller, before the HUD).
  static void install(HUD& hud);

  TutorialButton(HUD& hud, TutorialButtonPictures pictures, const std::wstring& label);

  // While hovered: the HUD puts the question on the board.
  void onClick() override;

  // TDTutorialSkipButton.
  layer::Layer& layer() override { return *this; }
  void update(float dt) override { animateHover(dt); }
  // The over picture shows only while the pointer is over the button.
  void onMouseMove(int x, int y) override;
  // The press counts where it happens, moved to or not.
  void onMouseDown(int x, int y) override;

 private:
  HUD& mHud;
};
