/*
 * Builds the tutorial's skip button from the skip container and routes its pointer input. install
 * hands the tutorial a maker bound to the HUD, and the tutorial calls it for each attached level.
 * make loads both pictures and the label, and the constructor centres the button and hides its
 * over picture until it is hovered.
 */
#include "Src/td/tutorial/TutorialButton.h"

#include <utility>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/Font.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/hud/HUD.h"

std::unique_ptr<TutorialButton> TutorialButton::make(HUD& hud, file::ImageContainer& skipFolder) {
  TutorialButtonPictures pictures;
  // Normal is tried before over, so a container lacking both logs only the normal picture. Either
  // lack gives no button at all.
  for (auto [name, frame] : {std::pair{kNormal, &pictures.normal}, std::pair{kOver, &pictures.over}}) {
    const base::ImageInfo* info = skipFolder.FindImage(name);
    std::unique_ptr<render::Image> image = info ? createImage(name, &skipFolder) : nullptr;
    if (!image) {
      QS_LOG(L"%s(0): the skip button picture %s cannot be made; the tutorial has no skip button\n")
          << TDTutorial::kSkipFolder << name;
      return nullptr;
    }
    *frame = TDFrameEntry(std::move(image), name, info->rect);
  }
  return std::make_unique<TutorialButton>(hud, std::move(pictures), LocalStrings::instance().get(kLabel));
}

void TutorialButton::install(HUD& hud) {
  // The HUD is captured by reference. A later install replaces the maker, while buttons already
  // made keep the HUD they were made with.
  TDTutorial::instance()->setSkipButtonMaker(
      [&hud](file::ImageContainer& skipFolder) -> std::unique_ptr<TDTutorialSkipButton> {
        return make(hud, skipFolder);
      });
}

TutorialButton::TutorialButton(HUD& hud, TutorialButtonPictures pictures, const std::wstring& label)
    : TutorialButtonPictures(std::move(pictures)),
      HUDLayerButton(hud.board(), TutorialButtonPictures::normal, TutorialButtonPictures::over, label),
      mHud(hud) {
  const math::Rect& rect = TutorialButtonPictures::over.rect;
  // The button is centred on the over rectangle: x 100, y 20, width 80 and height 40 give the
  // position (140, 40).
  SetPosition(static_cast<float>(rect.x) + static_cast<float>(rect.width) / 2.0f,
              static_cast<float>(rect.y) + static_cast<float>(rect.height) / 2.0f);
  // Both pictures are children; the over one would hide the normal one for good.
  overLayer().SetVisible(false);
}

void TutorialButton::onClick() {
  if (hovered()) mHud.showTutorialCancelDialog();
}

void TutorialButton::onMouseMove(int x, int y) {
  updateHover(x, y);
  overLayer().SetVisible(hovered());
}

void TutorialButton::onMouseDown(int x, int y) {
  onMouseMove(x, y);
  onClick();
}
