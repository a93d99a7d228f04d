#pragma once
// The shop: one tab per upgrade section, a scrolling list of plates of the upgrades the player
// can have, each with its price and buy button, paid in the score keeper's gems and stored in
// the profile. Its list, header, footer, tabs, caption and gem count are layers of the board's
// tree (bottom to top in that order, over the windows); the footer draws the window's buttons
// over itself, so they stay above the list.

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/Render/Font.h"  // TextLayer.h needs the font complete
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"
#include "Src/td/hud/HUDWindow.h"
#include "Src/td/hud/select/HUDTabControl.h"
#include "Src/td/hud/shop/HUDShopItemPlate.h"

class HUD;
class TDMap;

class HUDShopWindow : public HUDWindow {
 public:
  static constexpr int kSections = 3;
  // The slider runs over these tops; the list moves 105 pixels a plate past the third.
  static constexpr float kSliderTop = 228.0f;
  static constexpr float kSliderRange = 242.0f;
  static constexpr float kPlateScroll = 105.0f;
  static constexpr float kPlateStep = 99.0f;
  static constexpr float kArrowStep = 0.25f;
  // The wheel turns the list only from this many plates on.
  static constexpr int kScrollingPlates = 5;

  // `returnButton` (0 or 1): the button at that place of the layout's list is hidden, the
  // other one leads out ("back_ac" from the menus, "return_ac" after a level). Opens on the
  // first section that offers anything, at the top.
  HUDShopWindow(HUDBoard& board, HUD& hud, TDMap& map, int returnButton);
  ~HUDShopWindow() override;

  void update(float dt) override;
  void refresh() override;
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y) override;
  void onMouseDown(int x, int y) override;
  void onMouseWheel(int delta) override;
  // Nothing while the tutorial blocks the shop; the arrows scroll and report nothing; any
  // other button's name is reported.
  std::string click(int x, int y) override;

  // The plates of `section`'s available upgrades, in table order, at the top of the list.
  void buildList(int section);
  // The footer's post-draw hook: every visible layout button, unscaled.
  QSResultEnum drawButtons(render::Graphics* graphics, layer::Layer* layer);

  int returnButton() const { return mReturnButton; }
  int currentTab() const { return mCurrentTab; }
  const std::vector<std::unique_ptr<HUDShopItemPlate>>& plates() const { return mPlates; }
  HUDTabControl* tabs() const { return mTabs.get(); }
  float scrollPosition() const { return mScroll.position; }
  bool scrollShown() const { return mScroll.shown; }
  bool dragging() const { return mScroll.dragState == 0; }
  const layer::Layer& list() const { return mList; }
  const layer::Layer& scrollBar() const { return mScroll.container; }
  const layer::ImageLayer* slider() const { return mScroll.slider.get(); }
  const layer::ImageLayer& header() const { return mHeader; }
  const layer::ImageLayer& footer() const { return mFooter; }
  const layer::TextLayer& caption() const { return mCaption; }
  const layer::TextLayer& gems() const { return mGems; }

 private:
  struct ScrollBar {
    int dragState = -1;  // -1 idle, 0 dragging the slider
    bool shown = false;
    layer::Layer container;
    std::unique_ptr<layer::ImageLayer> slider;
    std::unique_ptr<layer::ImageLayer> bar;
    float position = 0.0f;  // 0 top, 1 bottom
    float sliderX = 0.0f, sliderW = 0.0f, sliderH = 0.0f;
  };

  // The list and the slider follow the position.
  void scrollTo(float position);
  void setGemsText();
  void showButton(int position, bool visible);
  // Every plate whose buy button holds the point sounds and buys.
  void pressPlates(int x, int y);
  // The tutorial's block holds the player until a purchase; with nothing on the shown tab
  // left to pay for, no purchase can come and the block lifts, so the way out works.
  void liftBlockWithNothingToBuy();

  HUD* mHud;
  TDMap* mMap;
  int mReturnButton;
  int mCurrentTab = 0;
  std::vector<std::unique_ptr<HUDShopItemPlate>> mPlates;
  std::unique_ptr<HUDTabControl> mTabs;
  ScrollBar mScroll;
  layer::Layer mList;
  layer::ImageLayer mHeader;
  layer::ImageLayer mFooter;
  layer::TextLayer mCaption;
  layer::TextLayer mGems;
  std::vector<const TDUpgrade*> mSection;  // reused by buildList
};
