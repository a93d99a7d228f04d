/*
 * Runs the shop window from the "td/shop" layout: a header and footer, one tab per upgrade
 * section, a scrolling list of plates for the current section, a gem count, and the layout's
 * buttons drawn after the footer. The constructor decides which sections are offered, selects the
 * first that is, and builds its list; buildList runs again whenever the tab changes. Mouse input
 * goes to the plates, the tabs, the slider's drag state and the base window. A press may buy an
 * upgrade, after which every plate is refreshed from the score keeper's gems. While the HUD's
 * blockShop is set, tabs, slider and buttons ignore presses, and liftBlockWithNothingToBuy clears
 * it once nothing left can be bought.
 */
#include "Src/td/hud/shop/HUDShopWindow.h"

#include <algorithm>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/TextFormat.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/hud/HUD.h"

namespace {

constexpr const wchar_t* kShopLayout = L"td/shop";
constexpr float kCaptionWidth = 429.0f;
constexpr float kGemsWidth = 200.0f;
// Places in the layout's button list.
constexpr int kFirstArrow = 2;
// These index mButtons, so both arrows need at least four buttons; showButton skips positions that
// are missing.
constexpr int kLastArrow = 3;

const base::ImageInfo* findEntry(file::ImageContainer* layout, const std::wstring& name) {
  const base::ImageInfo* info = layout ? layout->FindImage(name) : nullptr;
  if (!info) QS_LOG(L"td/shop(0): the shop layout has no %s; the shop goes without it\n") << name;
  return info;
}

// An image layer at its layout place; false, leaving the layer empty, without the picture.
bool placePicture(layer::ImageLayer& layer, file::ImageContainer* layout, const std::wstring& name) {
  const base::ImageInfo* info = findEntry(layout, name);
  if (!info) return false;
  layer.SetImage(createImage(name, layout));
  layer.SetPosition(static_cast<float>(info->rect.x), static_cast<float>(info->rect.y));
  return true;
}

void addToRoot(layer::Layer* root, layer::Layer& layer) {
  if (root) root->AddChild(&layer);
}

}  // namespace

HUDShopWindow::HUDShopWindow(HUDBoard& board, HUD& hud, TDMap& map, int returnButton)
    : HUDWindow(board),
      mHud(&hud),
      mMap(&map),
      mReturnButton(returnButton),
      mCaption(board.fontHandle(HUDBoard::kMain80), std::wstring(), kCaptionWidth, 0.0f, render::kTextAlignCentre,
               false),
      mGems(board.fontHandle(HUDBoard::kMain80), std::wstring(), kGemsWidth, 0.0f, render::kTextAlignCentre, false) {
  loadLayout(kShopLayout);
  file::ImageContainer* doc = layout();
  // This is only a warning: showButton checks its index, so a short button list leaves the arrows
  // out rather than failing.
  if (mButtons.size() <= static_cast<std::size_t>(kLastArrow)) {
    QS_LOG(L"%s(0): the shop layout has %d buttons; the way out and the arrows need four\n")
        << kShopLayout << static_cast<int>(mButtons.size());
  }
  // The return button, given by index from the caller, is hidden while the shop is open.
  showButton(mReturnButton, false);
  setFont(board.fontHandle(HUDBoard::kMain80));
  const std::wstring& title = LocalStrings::instance().get(L"shop");
  setText(L"caption", title);

  // A section's tab is offered when anything in it is available to the player.
  std::vector<std::wstring> keys;
  std::vector<bool> enabled;
  for (int section = 0; section < kSections; ++section) {
    keys.push_back(L"shop_tab_" + std::to_wstring(section));
    // mSection is scratch space, cleared before listSection fills it for each section.
    mSection.clear();
    map.upgrades().listSection(section, mSection);
    // A section with no available upgrade, or with no upgrade at all, gives a disabled tab, which
    // the tab row hides.
    enabled.push_back(std::any_of(mSection.begin(), mSection.end(), [&](const TDUpgrade* upgrade) {
      return upgrade->isAvailable(map.unlocks(), map.profile());
    }));
  }

  layer::Layer* root = board.rootLayer;
  if (const base::ImageInfo* bar = findEntry(doc, L"scroll/bar")) {
    mScroll.bar = std::make_unique<layer::ImageLayer>();
    mScroll.bar->SetImage(createImage(L"scroll/bar", doc));
    mScroll.bar->SetPosition(static_cast<float>(bar->rect.x), static_cast<float>(bar->rect.y));
    mScroll.container.AddChild(mScroll.bar.get());
  }
  if (const base::ImageInfo* slider = findEntry(doc, L"scroll/slider_in")) {
    mScroll.slider = std::make_unique<layer::ImageLayer>();
    mScroll.slider->SetImage(createImage(L"scroll/slider_in", doc));
    mScroll.sliderX = static_cast<float>(slider->rect.x);
    mScroll.sliderW = static_cast<float>(slider->rect.width);
    mScroll.sliderH = static_cast<float>(slider->rect.height);
    mScroll.slider->SetPosition(mScroll.sliderX, static_cast<float>(slider->rect.y));
    mScroll.container.AddChild(mScroll.slider.get());
  }
  // The scroll parts and the list join the root before the header, footer, tab row, caption and
  // gem count.
  addToRoot(root, mScroll.container);
  addToRoot(root, mList);

  placePicture(mHeader, doc, L"back_header");
  placePicture(mFooter, doc, L"back_footer");

  if (const base::ImageInfo* place = findEntry(doc, L"text/caption")) {
    mCaption.SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignStart);
    // The caption hangs from the top of its layout place, raised by 10 pixels.
    mCaption.SetPosition(static_cast<float>(place->rect.x), static_cast<float>(place->rect.y) - 10.0f);
  }
  mCaption.SetText(title);
  if (const base::ImageInfo* place = findEntry(doc, L"text/gems")) {
    mGems.SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
    // The gem count is centred in its layout box: a box at (100, 20) of 200 by 60 puts the text
    // centre at (200, 50).
    mGems.SetPosition(static_cast<float>(place->rect.x) + static_cast<float>(place->rect.width) / 2.0f,
                      static_cast<float>(place->rect.y) + static_cast<float>(place->rect.height) / 2.0f);
  }
  setGemsText();

  addToRoot(root, mHeader);
  addToRoot(root, mFooter);
  // The hook runs after the footer is drawn, so the visible buttons appear over it.
  mFooter.SetPostDrawHook(layer::DrawHookPtr(
      new base::MemberDelegate2<HUDShopWindow, render::Graphics*, layer::Layer*, QSResultEnum>(
          this, &HUDShopWindow::drawButtons)));

  mTabs = std::make_unique<HUDTabControl>(board, doc, keys, enabled);
  // The first section that offers anything is shown; with none, the first.
  const auto first = std::find(enabled.begin(), enabled.end(), true);
  // Example: enabled {false, true, true} shows section 1; all false shows section 0 with an empty
  // list.
  mCurrentTab = first == enabled.end() ? 0 : static_cast<int>(first - enabled.begin());
  // The tab row selected tab 0 in its own constructor; this moves the selection to the section
  // that is shown.
  mTabs->select(mCurrentTab);
  addToRoot(root, mCaption);
  addToRoot(root, mGems);

  map.tutorial().onEvent("shop_open");
  buildList(mCurrentTab);
  // The gem text is set again after the tutorial event and buildList, so it shows the keeper's
  // count at the end of construction.
  setGemsText();
  // This runs after buildList because it judges the block from the plates.
  liftBlockWithNothingToBuy();
}

HUDShopWindow::~HUDShopWindow() {
  // The plates leave the list before it goes; the other layers take themselves out of the
  // board's tree as they go.
  mPlates.clear();
}

void HUDShopWindow::showButton(int position, bool visible) {
  if (position >= 0 && static_cast<std::size_t>(position) < mButtons.size()) {
    mButtons[static_cast<std::size_t>(position)]->visible = visible ? 1 : 0;
  }
}

void HUDShopWindow::setGemsText() { mGems.SetText(hudInt(mMap->scoreKeeper().gems)); }

void HUDShopWindow::buildList(int section) {
  // Plates leave the list before they are destroyed, in the same order the destructor keeps.
  for (const auto& plate : mPlates) mList.RemoveChild(&plate->background());
  mPlates.clear();
  // Every rebuild starts at the top: position 0, the slider at kSliderTop and the list at its
  // origin.
  mScroll.position = 0.0f;
  if (mScroll.slider) mScroll.slider->SetPosition(mScroll.sliderX, kSliderTop);
  mList.SetPosition(0.0f, 0.0f);

  mSection.clear();
  mMap->upgrades().listSection(section, mSection);
  const int gems = mMap->scoreKeeper().gems;
  for (const TDUpgrade* upgrade : mSection) {
    // Unavailable upgrades get no plate, so the i-th plate built sits kPlateStep * i below its
    // layout origin, whatever was skipped.
    if (!upgrade->isAvailable(mMap->unlocks(), mMap->profile())) continue;
    auto plate = std::make_unique<HUDShopItemPlate>(board(), layout(), *upgrade, mMap->profile(), gems);
    layer::ImageLayer& background = plate->background();
    const math::Vector3& origin = background.GetPosition();
    background.SetPosition(origin.x, origin.y + kPlateStep * static_cast<float>(mPlates.size()));
    mList.AddChild(&background);
    mPlates.push_back(std::move(plate));
  }

  // With kScrollingPlates plates or more, the bar, the slider and both arrows show; with fewer,
  // they are hidden and onMouseWheel does nothing.
  mScroll.shown = static_cast<int>(mPlates.size()) >= kScrollingPlates;
  mScroll.container.SetVisible(mScroll.shown);
  showButton(kFirstArrow, mScroll.shown);
  showButton(kLastArrow, mScroll.shown);
}

void HUDShopWindow::scrollTo(float position) {
  mScroll.position = position;
  const float n = static_cast<float>(mPlates.size());
  // The position runs from 0 to 1, and the list rises by kPlateScroll for each plate beyond three.
  // With 6 plates, position 1 lifts it by 3 * kPlateScroll and position 0.5 by 1.5 * kPlateScroll.
  mList.SetPosition(0.0f, -(position * kPlateScroll) * (n - 3.0f));
  // The slider moves linearly, from kSliderTop at 0 to kSliderTop + kSliderRange at 1.
  if (mScroll.slider) mScroll.slider->SetPosition(mScroll.sliderX, position * kSliderRange + kSliderTop);
}

QSResultEnum HUDShopWindow::drawButtons(render::Graphics* graphics, layer::Layer* layer) {
  (void)layer;
  // Without graphics, nothing is drawn and the hook still reports QS_OK.
  if (!graphics) return QS_OK;
  for (const auto& button : mButtons) {
    if (button->visible) button->draw(*graphics, 1.0f);
  }
  return QS_OK;
}

void HUDShopWindow::update(float dt) {
  // The window clock stands still.
  for (const auto& button : mButtons) button->updateHover(dt);
  mTabs->update(dt);
  for (const auto& plate : mPlates) plate->update(dt);
}

void HUDShopWindow::refresh() {
  const int gems = mMap->scoreKeeper().gems;
  // All plates read one gem count, taken once before the loop.
  for (const auto& plate : mPlates) plate->refresh(mMap->profile(), gems);
  liftBlockWithNothingToBuy();
}

void HUDShopWindow::liftBlockWithNothingToBuy() {
  if (mHud->blockShop == 0) return;
  const bool buyable = std::any_of(mPlates.begin(), mPlates.end(),
                                   [](const auto& plate) { return !plate->completed() && plate->affordable(); });
  if (!buyable) mHud->setBlockShop(0);
}

void HUDShopWindow::onMouseMove(int x, int y) {
  const math::Vector3& list = mList.GetPosition();
  // Plates get the list's current offset, so their hit boxes follow the scroll.
  for (const auto& plate : mPlates) plate->onMouseMove(x, y, list.x, list.y);
  HUDWindow::onMouseMove(x, y);
  mTabs->onMouseMove(x, y);
  // dragState 0 means a press began on the slider; onMouseUp sets it back to -1.
  if (mScroll.dragState == 0) {
    const float top = std::clamp(static_cast<float>(y), kSliderTop, kSliderTop + kSliderRange);
    // The pointer's y drives the slider's top edge directly. A y of kSliderTop + kSliderRange / 2
    // gives position 0.5, and points above or below the range clamp to 0 or 1.
    scrollTo((top - kSliderTop) / kSliderRange);
  }
}

void HUDShopWindow::onMouseUp(int x, int y) {
  (void)x;
  (void)y;
  // Any release ends a drag, wherever it happens.
  mScroll.dragState = -1;
}

void HUDShopWindow::onMouseDown(int x, int y) {
  if (mHud->blockShop == 0) {
    // A hidden slider (fewer than five plates) takes no press: the list has nowhere to go.
    if (mScroll.shown && mScroll.slider) {
      const math::Vector3& at = mScroll.slider->GetPosition();
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      if (fx > at.x && fx < at.x + mScroll.sliderW && fy > at.y && fy < at.y + mScroll.sliderH) mScroll.dragState = 0;
    }
    // Clicking the current tab again still plays the sound and rebuilds the list, which resets the
    // scroll.
    const int tab = mTabs->click(x, y);
    if (tab >= 0) {
      mCurrentTab = tab;
      board().play("simple");
      buildList(tab);
      mMap->tutorial().onEvent("shop_state_changed");
    }
  }
  // Plates take presses even while the shop is blocked. Every press, hit or not, refreshes all
  // plates, reconsiders the block and resets the gem text.
  pressPlates(x, y);
  refresh();
  setGemsText();
}

void HUDShopWindow::pressPlates(int x, int y) {
  const math::Vector3& list = mList.GetPosition();
  for (const auto& plate : mPlates) {
    if (!plate->buyHitTest(x, y, list.x, list.y)) continue;
    // The sound plays on any hit on a buy button, even when the purchase is refused.
    board().play("simple");
    TDProfile& profile = mMap->profile();
    if (!plate->buy(profile, mMap->scoreKeeper())) continue;
    mMap->tutorial().onEvent("shop_upgrade_bought");
    // The plate is refreshed with the keeper's new count before the profile is saved; onMouseDown
    // then refreshes every plate again.
    plate->refresh(profile, mMap->scoreKeeper().gems);
    profile.save();
  }
}

void HUDShopWindow::onMouseWheel(int delta) {
  if (static_cast<int>(mPlates.size()) < kScrollingPlates) return;
  // A delta of 128 moves the position 0.125 towards the top, and a negative delta moves it towards
  // the bottom, clamped to 0 and 1.
  scrollTo(std::clamp(mScroll.position - static_cast<float>(delta) / 1024.0f, 0.0f, 1.0f));
}

std::string HUDShopWindow::click(int x, int y) {
  // While the shop is blocked, no press reaches the base window's click and an empty name is
  // returned.
  if (mHud->blockShop != 0) return {};
  std::string name = HUDWindow::click(x, y);
  // The arrow names are handled here and swallowed, each moving by kArrowStep and stopping at 0 or
  // 1; any other name goes back to the caller.
  if (name == "down_in") {
    scrollTo(std::min(mScroll.position + kArrowStep, 1.0f));
    return {};
  }
  if (name == "up_in") {
    scrollTo(std::max(mScroll.position - kArrowStep, 0.0f));
    return {};
  }
  return name;
}
