/*
 * Builds and animates the ring menu. One of the open functions fills the items for a spot or a
 * tower. update advances the opening or closing animation and then lays the items out, and hitTest
 * maps a point to an item's value using the angles the last layout wrote. The menu holds the map
 * only to reach prototypes, unlocks, the profile and sounds.
 */
#include "Src/td/level/ringmenu/TDContextMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Src/td/level/TDGeometry.h"

#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"

namespace {

// The design frame's margins inside which a menu is away from the edges.
constexpr float kEdgeTop = 150.0f;
constexpr float kEdgeBottom = 650.0f;
constexpr float kEdgeLeft = 150.0f;
constexpr float kEdgeRight = 874.0f;

// The build menu puts the four tower families always on the same side of the spot.
float FamilyAngle(int prototypeId, float fallback) {
  // Ids outside these four keep their evenly spread angle; layout calls this only away from the
  // edges.
  switch (prototypeId) {
    case 10000: return 270.0f;
    case 20000: return 180.0f;
    case 30000: return 0.0f;
    case 40000: return 90.0f;
    default: return fallback;
  }
}

}  // namespace

TDContextMenu::TDContextMenu(TDMap& map) : mMap(&map) { map.sounds().play("context_in"); }

TDContextMenu::~TDContextMenu() = default;

TDContextMenuItem& TDContextMenu::addItem(int index, int value) {
  items.push_back(std::make_unique<TDContextMenuItem>(index, value));
  return *items.back();
}

void TDContextMenu::openBuildMenu(TDSpotFrame& frame) {
  kind = kBuildMenu;
  spotFrame = &frame;
  // Away from an edge, n items step 180/n from 90 degrees, so three sit at 90, 150 and 210 unless
  // a family angle replaces them.
  startAngle = 90.0f;
  endAngle = 270.0f;
  radius = 80.0f;
  TDMap& map = *mMap;
  int i = 0;
  for (const auto& proto : map.prototypes().towers()) {
    // Only type-1 prototypes unlocked for the profile get an item, and their indices count 1, 2,
    // ... over the accepted ones only.
    if (proto->type != 1 || !map.unlocks().isUnlocked(proto->id, map.profile())) continue;
    TDContextMenuItem& item = addItem(++i, proto->id);
    item.image = proto->spriteSet;
    item.setOwnedPrototype(
        makeUpgradedProto(map.prototypes(), map.upgrades(), map.profile(), map.unlocks(), proto->id));
  }
}

void TDContextMenu::openBuySpotMenu(TDSpotFrame& frame) {
  kind = kBuySpotMenu;
  spotFrame = &frame;
  TDContextMenuItem& item = addItem(1, 1);
  // A frame without a spot prices both at 0, and the label stays empty.
  const int gold = frame.spot ? frame.spot->costGold : 0;
  const int gems = frame.spot ? frame.spot->costGems : 0;
  // A spot costing 50 gold and 3 gems reads "$50; #3"; one costing only gems reads "#3".
  if (gold != 0) item.label = L"$" + std::to_wstring(gold);
  if (gold != 0 && gems != 0) item.label += L"; ";
  if (gems != 0) item.label += L"#" + std::to_wstring(gems);
}

void TDContextMenu::openTowerMenu(TDTower& tower) {
  kind = kTowerMenu;
  this->tower = &tower;
  startAngle = 0.0f;
  endAngle = 360.0f;
  // Taking the tower's spot frame lets belongsTo match the spot as well as the tower.
  spotFrame = tower.spotFrame;
  // The sell item has value 0; a tower without a base prototype offers only this.
  addItem(0, 0);  // sell
  const TDUnitProto* base = tower.baseProto;
  if (!base) return;
  // While tiers remain, only the tier step (value 1) is offered, and it points at the base
  // prototype itself rather than an upgraded copy.
  if (tower.tier < base->tierUpdates) {
    kind = kTierMenu;
    addItem(1, 1).setSharedPrototype(base);
    return;
  }
  TDMap& map = *mMap;
  for (std::size_t k = 0; k < base->children.size(); ++k) {
    const TDUnitProto& child = *base->children[k];
    // A child is offered when its req equals the tower's current levelid and it is unlocked. Its
    // index is its position among all children, so skipped children leave gaps.
    if (child.req != tower.levelid || !map.unlocks().isUnlocked(child.id, map.profile())) continue;
    TDContextMenuItem& item = addItem(static_cast<int>(k) + 1, child.levelid);
    item.image = child.spriteSet;
    item.setOwnedPrototype(makeUpgradedProto(map.prototypes(), map.upgrades(), map.profile(), map.unlocks(), child.id));
  }
}

void TDContextMenu::update(float dt) {
  clock += dt;
  // Opening resets the clock so that growth stays 1 once open. Closing ends with the menu
  // invisible and the state put back to kOpen.
  if (state == kOpening && clock > kAnimationTime) {
    state = kOpen;
    clock = 0.0f;
  } else if (state == kClosing && clock > kAnimationTime) {
    visible = false;
    state = kOpen;
  }
  // Layout runs on every update, so a moved centre gets new angles at once.
  layout();
}

void TDContextMenu::close() {
  if (state == kClosing) return;
  mMap->sounds().play("context_out");
  clock = 0.0f;
  state = kClosing;
}

void TDContextMenu::layout() {
  const float cx = centreX;
  const float cy = centreY;
  const bool atEdge = cy < kEdgeTop || cy > kEdgeBottom || cx < kEdgeLeft || cx > kEdgeRight;
  if (atEdge) {
    // The order is reversed once, on the first edge layout, unless the centre is above the top
    // margin or left of the left margin.
    if (!edgeAdjusted && cy > kEdgeTop && cx > kEdgeLeft) std::reverse(items.begin(), items.end());
    edgeAdjusted = true;
    // Later rules win: a corner takes the side rule.
    if (cy < kEdgeTop) startAngle = 270.0f, endAngle = 450.0f;
    if (cy > kEdgeBottom) startAngle = 90.0f, endAngle = 270.0f;
    if (cx < kEdgeLeft) startAngle = 0.0f, endAngle = 180.0f;
    if (cx > kEdgeRight) startAngle = 180.0f, endAngle = 360.0f;
  }
  const std::size_t n = items.size();
  // At an edge the half circle's two ends both hold an item.
  const std::size_t d = atEdge ? (n == 0 ? 0 : n - 1) : n;
  // Example: 4 items at the right edge span 180..360 in steps of 60 (180, 240, 300, 360); a tower
  // menu away from the edges steps 90 (0, 90, 180, 270).
  const float step = d == 0 ? 0.0f : (endAngle - startAngle) / static_cast<float>(d);
  for (std::size_t i = 0; i < n; ++i) {
    TDContextMenuItem& item = *items[i];
    item.angle = startAngle + static_cast<float>(i) * step;
    if (!atEdge) item.angle = FamilyAngle(item.prototypeId(), item.angle);
  }
}

float TDContextMenu::growth() const {
  if (state == kOpening) return clock / kAnimationTime;
  if (state == kClosing) return 1.0f - clock / kAnimationTime;
  return 1.0f;
}

math::Vector2 TDContextMenu::itemPosition(std::size_t i) const {
  // Angle 0 adds the radius to y and 90 adds it to x; the factor uses 3.14 for pi.
  const float a = items[i]->angle * 3.14f / 180.0f;
  const float s = growth();
  return {centreX + radius * std::sin(a) * s, centreY + radius * std::cos(a) * s};
}

int TDContextMenu::hitTest(int x, int y) {
  // No item can be hit while the items are still growing or shrinking.
  if (state != kOpen || items.empty()) return -1;
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  for (const auto& item : items) {
    const float a = item->angle * 3.14f / 180.0f;
    // These positions leave out growth, which is 1 in the open state.
    const float ix = centreX + radius * std::sin(a);
    const float iy = centreY + radius * std::cos(a);
    // The first item in order wins, so a reversal at an edge changes which of two overlapping
    // items is hit.
    if (distance(ix, iy, px, py) < kItemRadius) {
      selectedItem = item.get();
      return item->value;
    }
  }
  // A miss clears the previous selection.
  selectedItem = nullptr;
  return -1;
}
