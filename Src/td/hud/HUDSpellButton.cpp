/*
 * Drives one spell button from its spell record and the map. startCooldown sets pressed and the
 * clock from the upgraded prototype, and update counts the clock down at the map's speed. draw
 * shows the picture, then over it a strip of the second picture and the seconds left, sized
 * against the sheet cooldown.
 */
#include "Src/td/hud/HUDSpellButton.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/HUDWindow.h"

HUDSpellButton::HUDSpellButton(HUDBoard& board, TDMap& map, const TDSpellRecord& record, const TDFrameEntry& slot,
                               int slotIndex_)
    : HUDButton(board), spellId(record.spellId), mMap(&map), mRecord(&record), mSlot(slot.rect) {
  // The slot's centre is where the picture is drawn and what hitTest measures from.
  centreX = static_cast<float>(slot.rect.x) + static_cast<float>(slot.rect.width) / 2.0f;
  centreY = static_cast<float>(slot.rect.y) + static_cast<float>(slot.rect.height) / 2.0f;
  slotIndex = slotIndex_;
  name = slot.name;
}

void HUDSpellButton::update(float dt) {
  if (pressed) {
    // Example: at speed 2 and dt 0.1 the clock drops 0.2. On reaching 0 it is clamped, and the
    // button can be used again.
    clock -= dt * mMap->speed;
    if (clock <= 0.0f) {
      clock = 0.0f;
      pressed = 0;
    }
  }
  scale = hudHoverStep(scale, hovered != 0, dt);
}

bool HUDSpellButton::hitTest(int x, int y) {
  const render::Image* picture = mRecord->image.get();
  if (!picture) return hudRectHolds(mSlot, x, y);
  // Halves are integer divisions and the centre is truncated, so a 64 by 64 picture centred at
  // (100, 200) is hit for 68 <= x <= 132.
  const long long halfWidth = picture->GetWidth() / 2;
  const long long halfHeight = picture->GetHeight() / 2;
  const auto cx = static_cast<long long>(centreX);
  const auto cy = static_cast<long long>(centreY);
  return std::llabs(x - cx) <= halfWidth && std::llabs(y - cy) <= halfHeight;
}

bool HUDSpellButton::isActiveAt(int x, int y) {
  if (pressed) return false;
  if (spellId == kNeedsTowerSpell && mMap->towers.empty()) return false;
  return hitTest(x, y);
}

void HUDSpellButton::startCooldown() {
  const std::unique_ptr<TDUnitProto> proto = makeUpgradedProto(mMap->prototypes(), mMap->upgrades(), mMap->profile(),
                                                               mMap->unlocks(), mRecord->protoId);
  pressed = 1;
  // A missing prototype gives 0, so the next update clears the pressed flag.
  clock = proto ? proto->cooldown : 0.0f;
}

float HUDSpellButton::sheetCooldown() const {
  const TDUnitProto* proto = mMap->prototypes().find(mRecord->protoId);
  return proto ? proto->cooldown : 0.0f;
}

int HUDSpellButton::overlayRows(float remaining, float total, int height) {
  // The negated tests also turn NaN inputs into 0 rows.
  if (!(total > 0.0f) || !(remaining > 0.0f) || height <= 0) return 0;
  // Example: remaining 3 of 10 over 64 rows gives floor(19.2) = 19; remaining above the total is
  // capped at the height.
  const float rows = std::floor(remaining / total * static_cast<float>(height));
  if (!(rows > 0.0f)) return 0;
  return rows >= static_cast<float>(height) ? height : static_cast<int>(rows);
}

void HUDSpellButton::draw(render::Graphics& graphics) {
  render::Image* first = mRecord->image.get();
  render::Image* second = mRecord->secondImage.get();
  render::Image* shown = first;
  float drawScale = scale;
  // The tower spell never grows on hover and shows its second picture while the map has no tower;
  // a cooling spell is also drawn unscaled.
  if (spellId == kNeedsTowerSpell) {
    drawScale = 1.0f;
    if (mMap->towers.empty()) shown = second;
  } else if (pressed) {
    drawScale = 1.0f;
  }
  if (shown) {
    auto param = graphics.DrawImage(shown).Translate({centreX / drawScale, centreY / drawScale}).Scale(drawScale);
    param->alignX = render::DrawImageParam::AlignCentre;
    param->alignY = render::DrawImageParam::AlignCentre;
  }
  if (!(clock > 0.0f) || !first || !second) return;
  const int width = static_cast<int>(second->GetWidth());
  const int height = static_cast<int>(second->GetHeight());
  const int rows = overlayRows(clock, sheetCooldown(), height);
  if (rows == 0) return;
  // The strip is anchored at the first picture's top-left corner and shows the top rows of the
  // second picture.
  const float left = centreX - static_cast<float>(first->GetWidth() / 2);
  const float top = centreY - static_cast<float>(first->GetHeight() / 2);
  graphics.DrawImageRect(second, {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(rows)})
      .Translate({left, top});
  if (render::Font* font = board().font(HUDBoard::kMain32_2)) {
    render::Font* saved = std::exchange(graphics.font, font);
    // Truncating clock + 1 shows 3 for 2.3 seconds and 1 for 0.4, and the text is formatted again
    // only when that count changes.
    if (const int count = static_cast<int>(clock + 1.0f); count != mCountShown) {
      mCountShown = count;
      mCountText = hudInt(count);
    }
    {
      auto param = graphics.DrawText(mCountText)
                       .Translate({left + static_cast<float>(width) / 2.0f, top + static_cast<float>(height) / 2.0f});
      param->alignX = render::DrawTextParam::AlignCentre;
      param->alignY = render::DrawTextParam::AlignCentre;
    }
    graphics.font = saved;
  }
}
