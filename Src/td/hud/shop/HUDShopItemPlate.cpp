/*
 * Builds one shop plate for an upgrade out of layout pictures, all placed under a background at
 * the layout place of "item_plate/Layer_1". It keeps the plate's stars, price and description in
 * step with the profile. The constructor places each part by subtracting that origin from the
 * part's own layout place, then calls refresh. refresh derives the completed and affordable flags
 * that onMouseMove and buy check. buyHitTest rebuilds the buy button's screen box from the list,
 * plate and button positions, and update animates the button's scale from the hover flag that
 * onMouseMove sets.
 */
#include "Src/td/hud/shop/HUDShopItemPlate.h"

#include <algorithm>
#include <string>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/DrawTextParam.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/HUDWindow.h"

namespace {

// Places inside the plate, relative to its origin.
constexpr float kIconX = 58.0f, kIconY = 60.0f;
// The title and the description share the wrap width of 333 and are centred on their places.
constexpr float kTitleX = 271.0f, kTitleY = 43.0f, kTextWidth = 333.0f;
constexpr float kStarsX = 450.0f, kStarsY = 47.0f;
constexpr float kDescriptionX = 279.0f, kDescriptionY = 79.0f;
constexpr float kPriceX = 730.0f, kPriceY = 60.0f, kPriceWidth = 70.0f;
// The band between the shop's header and footer in which plates can be pressed.
constexpr int kBandTop = 170, kBandBottom = 580;

// Logs each missing name and returns null, so every caller must test the result.
const base::ImageInfo* findPicture(file::ImageContainer* layout, const std::wstring& name) {
  const base::ImageInfo* info = layout ? layout->FindImage(name) : nullptr;
  if (!info) QS_LOG(L"td/shop(0): the shop layout has no picture %s; the plate goes without it\n") << name;
  return info;
}

// The picture at (x, y) of its parent; null when the layout lacks it.
std::unique_ptr<layer::ImageLayer> picture(file::ImageContainer* layout, const std::wstring& name, float x, float y,
                                           const base::ImageInfo** found = nullptr) {
  const base::ImageInfo* info = findPicture(layout, name);
  // `found` receives the entry even when it is null, so its rect may be read only after the
  // returned layer or the entry has been checked.
  if (found) *found = info;
  if (!info) return nullptr;
  auto layer = std::make_unique<layer::ImageLayer>();
  layer->SetImage(createImage(name, layout));
  layer->SetPosition(x, y);
  return layer;
}

void centred(layer::TextLayer& text, float x, float y) {
  text.SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
  text.SetPosition(x, y);
}

void show(layer::Layer* layer, bool visible) {
  if (layer) layer->SetVisible(visible);
}

}  // namespace

HUDShopItemPlate::HUDShopItemPlate(HUDBoard& board, file::ImageContainer* layout, const TDUpgrade& upgrade,
                                   TDProfile& profile, int gems)
    : mUpgrade(&upgrade),
      mUpgradeId(upgrade.id),
      mPrice(board.fontHandle(HUDBoard::kMain42_3), std::wstring(), kPriceWidth, 0.0f, render::kTextAlignCentre, false),
      mDescription(board.fontHandle(HUDBoard::kMain32_1), std::wstring(), kTextWidth, 0.0f, render::kTextAlignCentre,
                   false),
      mTitle(board.fontHandle(HUDBoard::kMain32_2), std::wstring(), kTextWidth, 0.0f, render::kTextAlignCentre, false) {
  float ox = 0.0f, oy = 0.0f;
  // Without the origin picture, the background stays empty at (0, 0), and the other parts land at
  // their raw layout places.
  if (const base::ImageInfo* origin = findPicture(layout, L"item_plate/Layer_1")) {
    ox = static_cast<float>(origin->rect.x);
    oy = static_cast<float>(origin->rect.y);
    mBackground.SetImage(createImage(L"item_plate/Layer_1", layout));
  }
  mBackground.SetPosition(ox, oy);

  // The icon is centred on its place whatever its size.
  const std::wstring iconName = L"icons/" + upgrade.icon;
  if (const base::ImageInfo* info = layout ? layout->FindImage(iconName) : nullptr) {
    mIcon = std::make_unique<layer::ImageLayer>();
    mIcon->SetImage(createImage(iconName, layout));
    // Centring uses the icon's own layout size: a 64 by 64 icon is placed at (26, 28), so its
    // middle lands on (58, 60).
    mIcon->SetPosition(kIconX - static_cast<float>(info->rect.width) / 2.0f,
                       kIconY - static_cast<float>(info->rect.height) / 2.0f);
  } else {
    QS_LOG(L"td/shop(0): upgrade %d has no icon %s; its plate goes without one\n") << upgrade.id << iconName;
  }
  if (mIcon) mBackground.AddChild(mIcon.get());

  // mText holds the title key here, e.g. "upgrade_7_name" for id 7; refresh overwrites it.
  mText = L"upgrade_" + std::to_wstring(mUpgradeId) + L"_name";
  mTitle.SetText(LocalStrings::instance().get(mText));
  centred(mTitle, kTitleX, kTitleY);
  mTitle.SnapToPixels();
  mBackground.AddChild(&mTitle);

  mEmptyStars = picture(layout, L"item_plate/stars/clear_star", kStarsX, kStarsY);
  if (mEmptyStars) mBackground.AddChild(mEmptyStars.get());
  for (int i = 0; i < kStars; ++i) {
    const std::wstring name = L"item_plate/stars/star_0" + std::to_wstring(i + 1);
    const base::ImageInfo* info = nullptr;
    auto& star = mStars[static_cast<std::size_t>(i)];
    star = picture(layout, name, 0.0f, 0.0f, &info);
    if (!star) continue;
    // Each filled star is placed at its layout place minus the plate origin, unlike the
    // empty-stars picture, which uses the fixed place (450, 47).
    star->SetPosition(static_cast<float>(info->rect.x) - ox, static_cast<float>(info->rect.y) - oy);
    mBackground.AddChild(star.get());
  }

  const base::ImageInfo* active = nullptr;
  mBuyActive = picture(layout, L"item_plate/buy_ac", 0.0f, 0.0f, &active);
  const base::ImageInfo* inactive = nullptr;
  mBuyInactive = picture(layout, L"item_plate/buy_in", 0.0f, 0.0f, &inactive);
  if (inactive) {
    // Both buy pictures are centred on the container's origin, so scaling the container grows them
    // about their middle.
    mBuyInactive->SetPosition(-static_cast<float>(inactive->rect.width) / 2.0f,
                              -static_cast<float>(inactive->rect.height) / 2.0f);
    mBuyContainer.AddChild(mBuyInactive.get());
  }
  // The container stands at the middle of the lit picture's place (of the unlit one when the
  // lit one is missing), so that it grows about its centre.
  if (const base::ImageInfo* place = active ? active : inactive) {
    // When neither buy picture exists, mBuyW and mBuyH stay 0 and buyHitTest can never succeed.
    mBuyW = static_cast<float>(place->rect.width);
    mBuyH = static_cast<float>(place->rect.height);
    mBuyContainer.SetPosition(static_cast<float>(place->rect.x) - ox + mBuyW / 2.0f,
                              static_cast<float>(place->rect.y) - oy + mBuyH / 2.0f);
  }
  if (active) {
    mBuyActive->SetPosition(-mBuyW / 2.0f, -mBuyH / 2.0f);
    // The lit picture starts hidden; only onMouseMove shows it.
    mBuyActive->SetVisible(false);
    mBuyContainer.AddChild(mBuyActive.get());
  }
  mBackground.AddChild(&mBuyContainer);

  centred(mDescription, kDescriptionX, kDescriptionY);
  mBackground.AddChild(&mDescription);
  const base::ImageInfo* gem = nullptr;
  mGemIcon = picture(layout, L"item_plate/grem", 0.0f, 0.0f, &gem);
  if (mGemIcon) {
    mGemIcon->SetPosition(static_cast<float>(gem->rect.x) - ox, static_cast<float>(gem->rect.y) - oy);
    mBackground.AddChild(mGemIcon.get());
  }
  centred(mPrice, kPriceX, kPriceY);
  mBackground.AddChild(&mPrice);

  // Until this call, the stars, price and description hold no state from the profile.
  refresh(profile, gems);
}

HUDShopItemPlate::~HUDShopItemPlate() = default;

// Any level below -1 reads as -1, meaning nothing bought; level 0 means the first step is bought.
int HUDShopItemPlate::levelOf(TDProfile& profile, int id) { return std::max(profile.getUpgradeLevel(id), -1); }

const TDUpgradeStep* HUDShopItemPlate::nextStep(const TDUpgrade& upgrade, int level) {
  // Level -1 offers step 0, level 0 offers step 1 and level 3 offers step 4. Level 4 gives 5,
  // which is above kMaxLevel, so the result is null. A null result from getStep also counts as
  // complete.
  const int next = level < 0 ? 0 : level + 1;
  return next > kMaxLevel ? nullptr : upgrade.getStep(next);
}

void HUDShopItemPlate::refresh(TDProfile& profile, int gems) {
  const int level = levelOf(profile, mUpgradeId);
  // Star i lights when level >= i: level -1 lights none, level 0 lights the first and level 4
  // lights all five.
  for (int i = 0; i < kStars; ++i) show(mStars[static_cast<std::size_t>(i)].get(), level >= i);
  const int next = level < 0 ? 0 : level + 1;
  const TDUpgradeStep* step = nextStep(*mUpgrade, level);
  mText = L"upgrade_" + std::to_wstring(mUpgradeId);
  if (step) {
    mCompleted = false;
    // Affordability is judged against the gems passed in, not against the score keeper; buy checks
    // the keeper again.
    mAffordable = gems >= step->gemPrice;
    if (mAffordable) {
      mPrice.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    } else {
      mPrice.SetColor({kShortR, kShortG, kShortB, 1.0f});
      // An unpayable plate loses its lit picture and its hover at once, since onMouseMove no
      // longer updates them.
      show(mBuyActive.get(), false);
      mHovered = false;
    }
    mPrice.SetText(hudInt(step->gemPrice));
    // Id 7 at level 1 gives the key "upgrade_7_step2"; a complete plate gives
    // "upgrade_7_complete".
    mText += L"_step" + std::to_wstring(next);
    // The unlit picture shows whenever a step is on sale; the lit one is switched on only by
    // hover.
    show(mBuyInactive.get(), true);
    show(mGemIcon.get(), true);
    mPrice.SetVisible(true);
  } else {
    mCompleted = true;
    mHovered = false;
    mText += L"_complete";
    show(mBuyActive.get(), false);
    show(mBuyInactive.get(), false);
    show(mGemIcon.get(), false);
    mPrice.SetVisible(false);
  }
  mDescription.SetText(LocalStrings::instance().get(mText));
  // From the design place each time: snapping a snapped place again must not creep.
  mDescription.SetPosition(kDescriptionX, kDescriptionY);
  mDescription.SnapToPixels();
}

bool HUDShopItemPlate::buyHitTest(int x, int y, float listX, float listY) const {
  // The band check runs first, so a button scrolled outside the band cannot be pressed.
  if (y < kBandTop || y > kBandBottom) return false;
  const math::Vector3& plate = mBackground.GetPosition();
  const math::Vector3& buy = mBuyContainer.GetPosition();
  // The box uses the unscaled button size. Example: a list at y -100, a plate at 300, a button
  // centre at 60 and a height of 40 give a top of 240, so the box spans 240 to 280 with the ends
  // excluded.
  const float left = listX + plate.x + buy.x - mBuyW / 2.0f;
  const float top = listY + plate.y + buy.y - mBuyH / 2.0f;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return fx > left && fx < left + mBuyW && fy > top && fy < top + mBuyH;
}

void HUDShopItemPlate::onMouseMove(int x, int y, float listX, float listY) {
  // Both flags come from the last refresh, which already cleared the hover for these cases.
  if (mCompleted || !mAffordable) return;
  mHovered = buyHitTest(x, y, listX, listY);
  show(mBuyActive.get(), mHovered);
}

bool HUDShopItemPlate::buy(TDProfile& profile, TDScoreKeeper& scoreKeeper) {
  if (mCompleted || !mAffordable) return false;
  const int level = levelOf(profile, mUpgradeId);
  const TDUpgradeStep* step = nextStep(*mUpgrade, level);
  // The gem check uses the score keeper's current count, since mAffordable may rest on an older
  // count.
  if (!step || scoreKeeper.gems < step->gemPrice) return false;
  // The stored level is the index of the step nextStep chose: level -1 becomes 0 and level 2
  // becomes 3. The plate's flags stay as they were until the next refresh.
  profile.setUpgradeLevel(mUpgradeId, level < 0 ? 0 : level + 1);
  scoreKeeper.spendGems(step->gemPrice);
  return true;
}

void HUDShopItemPlate::update(float dt) {
  if (mHovered) {
    // These are the same rates as hudHoverScale: up by 0.5 per second to 1.1, and down by 1.0 per
    // second to 1.0. A button released at 1.1 is back at 1.0 after 0.1 s.
    mBuyScale = std::min(mBuyScale + dt * 0.5f, 1.1f);
  } else {
    mBuyScale = std::max(mBuyScale - dt, 1.0f);
  }
  const math::Vector3& scale = mBuyContainer.GetScale();
  if (scale.x != mBuyScale || scale.y != mBuyScale) mBuyContainer.SetScale(mBuyScale, mBuyScale);
}
