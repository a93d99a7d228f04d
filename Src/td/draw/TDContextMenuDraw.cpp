// The ring menu on screen: the range the chosen tower would have, the tower itself, and each
// item's icon, abilities and price (red while the gold falls short).
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Resource/ResourcePtr.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"

namespace {

constexpr float kPi = 3.14f;
constexpr float kRadiusImageSize = 336.0f;
constexpr float kLabelRise = 30.0f;       // an item's price line, centred above its icon
constexpr float kAbilityDistance = 35.0f;  // ability icons around an item's icon

// The angle of ability icon j of `count` around its item: spread over the right half circle.
float AbilityAngle(std::size_t j, std::size_t count) {
  return (270.0f + 180.0f / static_cast<float>(count) * static_cast<float>(j + 1)) * kPi / 180.0f;
}

// Calls `visit` (picture, x, y) for each ability icon of an item centred on (x, y): the
// prototype's addons that have a picture, spread over the right half circle around it.
template <class Visit>
bool ForEachAbility(const TDUiImages& ui, const TDUnitProto& proto, float x, float y, Visit&& visit) {
  std::size_t count = 0;
  for (const std::string& addon : proto.addonList) count += ui.addonIcon(addon) ? 1 : 0;
  std::size_t j = 0;
  for (const std::string& addon : proto.addonList) {
    render::Image* ability = ui.addonIcon(addon);
    if (!ability) continue;
    const float theta = AbilityAngle(j++, count);
    if (visit(ability, x + kAbilityDistance * std::sin(theta), y + kAbilityDistance * std::cos(theta))) return true;
  }
  return false;
}

// The box of a picture centred on (x, y); empty without a picture.
math::RectF CentredBox(const render::Image* image, float x, float y) {
  if (!image) return {x, y, 0.0f, 0.0f};
  const auto w = static_cast<float>(image->GetWidth());
  const auto h = static_cast<float>(image->GetHeight());
  return {x - w / 2.0f, y - h / 2.0f, w, h};
}

bool Overlap(const math::RectF& a, const math::RectF& b) {
  return a.width > 0.0f && a.height > 0.0f && b.width > 0.0f && b.height > 0.0f && a.x < b.x + b.width &&
         b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void drawCentredAt(render::Graphics& graphics, render::Image* image, float x, float y, float scale = 1.0f) {
  if (!image) return;
  math::Transform2D transform;
  if (scale != 1.0f) transform.Scale(scale, scale);
  transform.Translate(x, y);
  auto param = graphics.DrawImage(image).Transform(transform);
  param->alignX = render::DrawImageParam::AlignCentre;
  param->alignY = render::DrawImageParam::AlignCentre;
}

// "$" and the price as a float is written by default ("62.5", "70").
void priceText(float price, std::wstring& out) {
  wchar_t buffer[48];
  std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"$%g", static_cast<double>(price));
  out.assign(buffer);
}

}  // namespace

void drawCircle(render::Graphics& graphics, float x, float y, float radius) {
  for (int i = 0; i < 36; ++i) {
    const float a = static_cast<float>(i) * 10.0f * kPi / 180.0f;
    const float b = static_cast<float>(i + 1) * 10.0f * kPi / 180.0f;
    graphics.DrawLine({x + radius * std::sin(a), y + radius * std::cos(a)},
                      {x + radius * std::sin(b), y + radius * std::cos(b)});
  }
}

void TDContextMenu::drawRangePreview(render::Graphics& graphics) {
  if (state == kClosing || kind == kBuySpotMenu || kind == kTierMenu || !spotFrame) return;
  render::Image* ring = mMap->drawState().ui().radius;
  const float m = spotFrame->spot ? spotFrame->spot->params.value("radius_mult") : 0.0f;
  const float cx = static_cast<float>(spotFrame->rect.x) + static_cast<float>(spotFrame->rect.width) * 0.5f;
  const float cy = static_cast<float>(spotFrame->rect.y) + static_cast<float>(spotFrame->rect.height) * 0.5f;
  const float phase = clock - std::floor(clock);

  auto circles = [&](float r) {
    graphics.SetColorRGBA(0.71f, 0.63f, 0.31f, 1.0f);
    drawCircle(graphics, cx, cy, r);
    graphics.SetColorRGBA(0.0f, 0.36f, 0.125f, 1.0f - phase);
    drawCircle(graphics, cx, cy, r * 1.125f * phase);
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  };

  if (kind == kBuildMenu) {
    if (hoveredValue <= 0) return;
    // The item of that tower already holds its copy with the owned upgrades applied.
    const TDUnitProto* p = nullptr;
    for (const auto& item : items) {
      if (item->value == hoveredValue && item->prototype()) p = item->prototype();
    }
    if (!p) return;  // an id the store lacks shows nothing
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    drawCentredAt(graphics, ring, cx, cy, p->r / kRadiusImageSize * m);
    circles(p->r * 0.5f * m);
    return;
  }
  if (kind != kTowerMenu || !tower) return;
  const TDUnitBoosts& b = tower->bonus;
  const TDUnitProto* p = nullptr;
  float scale = 1.0f;
  if (selectedItem) {
    p = selectedItem->prototype();
    if (p) scale = (b.r + p->r) / kRadiusImageSize * m;
  } else {
    p = tower->currentProto(-1);
    scale = 2.0f * tower->range() / kRadiusImageSize;
  }
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  drawCentredAt(graphics, ring, cx, cy, scale);
  if (p) circles((b.r + p->r) * 0.5f * m);
}

render::Image* TDContextMenu::itemIcon(const TDContextMenuItem& item) const {
  const TDUiImages& ui = mMap->drawState().ui();
  if (const TDUnitProto* proto = item.prototype()) {
    return proto->level == 1 ? ui.lvl2 : proto->level == 2 ? ui.lvl3 : ui.towerIcon(proto->id);
  }
  // Buying a spot has a picture of its own; content without one shows the sale's.
  return kind == kBuySpotMenu && ui.buySpot ? ui.buySpot : ui.sell;
}

bool TDContextMenu::covers(const math::RectF& box) const {
  if (!visible || items.empty()) return false;
  const TDUiImages& ui = mMap->drawState().ui();
  const float lineHeight = mMap->menuFont ? mMap->menuFont->GetSize() : 0.0f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TDContextMenuItem& item = *items[i];
    // Where the item stands once open: the menu hides what lies there from its first frame.
    const float a = item.angle * kPi / 180.0f;
    const float x = centreX + radius * std::sin(a);
    const float y = centreY + radius * std::cos(a);
    const math::RectF icon = CentredBox(itemIcon(item), x, y);
    if (Overlap(icon, box)) return true;
    // The price or caption line, as wide as its label was last drawn (the icon's width before).
    const AttributedText* last = !item.label.empty() && i < captions.size() ? captions[i].get()
                                 : i < labels.size()                        ? labels[i].get()
                                                                            : nullptr;
    const float labelWidth = last && last->width() > 0.0f ? last->width() : icon.width;
    if (Overlap({x - labelWidth / 2.0f, y - kLabelRise - lineHeight / 2.0f, labelWidth, lineHeight}, box)) return true;
    const TDUnitProto* proto = item.prototype();
    if (proto && ForEachAbility(ui, *proto, x, y, [&](render::Image* ability, float ax, float ay) {
          return Overlap(CentredBox(ability, ax, ay), box);
        })) {
      return true;
    }
  }
  return false;
}

void TDContextMenu::draw(render::Graphics& graphics) {
  if (!visible) return;
  drawRangePreview(graphics);
  if (tower && state != kClosing) tower->drawIcon(graphics);
  // An empty menu (income collected) shows nothing more; the update drops it.
  if (items.empty()) return;

  const float s = growth();
  const TDUiImages& ui = mMap->drawState().ui();
  const int gold = mMap->scoreKeeper().gold;
  const int gems = mMap->scoreKeeper().gems;
  resource::ResourcePtr font;
  font.SetUncounted(mMap->menuFont);

  for (auto* list : {&labels, &captions}) {
    while (list->size() < items.size()) {
      list->push_back(std::make_unique<AttributedText>());
      list->back()->setIcon(L'$', ui.money);
      list->back()->setIcon(L'#', ui.gem);
    }
  }
  std::wstring text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TDContextMenuItem& item = *items[i];
    AttributedText& label = *labels[i];
    label.setFont(font);
    const math::Vector2 at = itemPosition(i);
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, s);

    drawCentredAt(graphics, itemIcon(item), at.x, at.y);
    if (const TDUnitProto* proto = item.prototype()) {
      ForEachAbility(ui, *proto, at.x, at.y, [&](render::Image* ability, float ax, float ay) {
        drawCentredAt(graphics, ability, ax, ay);
        return false;
      });
      const float price = kind == kTierMenu ? proto->tierCost : proto->cost;
      priceText(price, text);
      if (static_cast<float>(gold) < price) {
        graphics.SetColorRGBA(0.94f, 0.44f, 0.44f, 1.0f);
      } else {
        graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
      }
      label.setText(text);
      label.draw(graphics, at.x, at.y - kLabelRise);
      graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    }

    if (!item.label.empty()) {
      const TDSpot* spot = spotFrame ? spotFrame->spot : nullptr;
      if (state == kOpen && spot && (spot->costGold > gold || spot->costGems > gems)) {
        graphics.SetColorRGBA(1.0f, 0.0f, 0.0f, 1.0f);
      }
      AttributedText& caption = *captions[i];
      caption.setFont(font);
      caption.setText(item.label);
      caption.draw(graphics, at.x, at.y - kLabelRise);
      graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    }
  }
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}
