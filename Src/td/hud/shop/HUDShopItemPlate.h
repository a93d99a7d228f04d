#pragma once
// One upgrade on the shop's list: its icon, name, the description of the next step, five
// stars for the steps bought, the gem price and a buy button that grows under the pointer.
// Every part is a layer under the plate's background picture, which the list holds.

#include <array>
#include <memory>

#include "Core/Render/Font.h"  // TextLayer.h needs the font complete
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"

namespace file {
class ImageContainer;
}
struct HUDBoard;
class TDProfile;
class TDScoreKeeper;
class TDUpgrade;
class TDUpgradeStep;

class HUDShopItemPlate {
 public:
  static constexpr int kStars = 5;
  // Steps past the fifth are never sold: five stars show everything there is to buy.
  static constexpr int kMaxLevel = kStars - 1;
  // The price of a step the player cannot pay.
  static constexpr float kShortR = 0.94f, kShortG = 0.44f, kShortB = 0.44f;

  // Built from the layout's "item_plate" pictures placed relative to "item_plate/Layer_1",
  // the plate's origin; missing pictures are logged and left out. Refreshed once.
  HUDShopItemPlate(HUDBoard& board, file::ImageContainer* layout, const TDUpgrade& upgrade, TDProfile& profile,
                   int gems);
  ~HUDShopItemPlate();
  HUDShopItemPlate(const HUDShopItemPlate&) = delete;
  HUDShopItemPlate& operator=(const HUDShopItemPlate&) = delete;

  // The stored level as the shop reads it: anything below -1 (no record of the id) is -1.
  static int levelOf(TDProfile& profile, int id);
  // The step the player would buy next; null when the upgrade is complete.
  static const TDUpgradeStep* nextStep(const TDUpgrade& upgrade, int level);

  // Stars, price, colour and description from the profile's level and `gems`.
  void refresh(TDProfile& profile, int gems);
  // Whether the buy button as drawn holds the point (edges excluded), with the list
  // container at (listX, listY); nothing outside the band the list shows in.
  bool buyHitTest(int x, int y, float listX, float listY) const;
  // Lights the buy button under the pointer (never for a complete or unpayable plate).
  void onMouseMove(int x, int y, float listX, float listY);
  // Stores the next step's level and pays it through the score keeper; false, changing
  // nothing, when the plate is complete or the gems are short. The caller tells the
  // tutorial, refreshes the plate and saves the profile.
  bool buy(TDProfile& profile, TDScoreKeeper& scoreKeeper);
  // The buy button's grow and shrink.
  void update(float dt);

  layer::ImageLayer& background() { return mBackground; }
  const layer::ImageLayer& background() const { return mBackground; }
  int upgradeId() const { return mUpgradeId; }
  bool completed() const { return mCompleted; }
  bool affordable() const { return mAffordable; }
  bool hovered() const { return mHovered; }
  float buyScale() const { return mBuyScale; }
  const layer::TextLayer& title() const { return mTitle; }
  const layer::TextLayer& description() const { return mDescription; }
  const layer::TextLayer& price() const { return mPrice; }
  const layer::ImageLayer* star(int i) const { return mStars[static_cast<std::size_t>(i)].get(); }
  const layer::ImageLayer* buyActive() const { return mBuyActive.get(); }
  const layer::ImageLayer* buyInactive() const { return mBuyInactive.get(); }
  const layer::ImageLayer* gemIcon() const { return mGemIcon.get(); }
  const layer::ImageLayer* icon() const { return mIcon.get(); }
  const layer::Layer& buyContainer() const { return mBuyContainer; }

 private:
  const TDUpgrade* mUpgrade;
  int mUpgradeId = 0;
  bool mCompleted = false;
  bool mAffordable = false;
  float mBuyScale = 1.0f;
  bool mHovered = false;
  // The background is declared first: it goes last, after its parts left it.
  layer::ImageLayer mBackground;
  std::unique_ptr<layer::ImageLayer> mEmptyStars;
  std::array<std::unique_ptr<layer::ImageLayer>, kStars> mStars;
  std::unique_ptr<layer::ImageLayer> mBuyActive;
  std::unique_ptr<layer::ImageLayer> mBuyInactive;
  layer::Layer mBuyContainer;
  std::unique_ptr<layer::ImageLayer> mGemIcon;
  layer::TextLayer mPrice;
  layer::TextLayer mDescription;
  layer::TextLayer mTitle;
  std::unique_ptr<layer::ImageLayer> mIcon;
  float mBuyW = 0.0f, mBuyH = 0.0f;  // the active buy picture's size
  std::wstring mText;                // reused by the refresh
};
