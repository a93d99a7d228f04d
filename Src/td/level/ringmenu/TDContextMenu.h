#pragma once
// The ring menu that opens around a build spot or a tower: its items sit on a circle around
// the centre, they grow out of it while the menu opens (0.2 s) and shrink back while it
// closes. Near a screen edge the items spread over the half circle that faces away from it.

#include <memory>
#include <vector>

#include "Core/Math/RectF.h"
#include "Core/Math/Vector2.h"
#include "Src/td/hud/AttributedText.h"
#include "Src/td/level/ringmenu/TDContextMenuItem.h"

class TDMap;
class TDSpotFrame;
class TDTower;
namespace render {
class Graphics;
class Image;
}

// An outline circle of 36 straight lines in the current colour.
void drawCircle(render::Graphics& graphics, float x, float y, float radius);

class TDContextMenu {
 public:
  enum State { kOpening = 0, kOpen = 2, kClosing = 3 };
  enum Kind { kTowerMenu = 0, kBuildMenu = 1, kBuySpotMenu = 2, kTierMenu = 3 };
  static constexpr float kAnimationTime = 0.2f;
  static constexpr float kItemRadius = 32.0f;

  // An empty menu, opening; plays "context_in".
  explicit TDContextMenu(TDMap& map);
  ~TDContextMenu();
  TDContextMenu(const TDContextMenu&) = delete;
  TDContextMenu& operator=(const TDContextMenu&) = delete;

  // The build menu of a bought spot: one item per unlocked tower family, in store order.
  void openBuildMenu(TDSpotFrame& frame);
  // The purchase of a spot: one item labelled with its price.
  void openBuySpotMenu(TDSpotFrame& frame);
  // A tower's menu: selling, and the next tier or the unlocked upgrades.
  void openTowerMenu(TDTower& tower);
  TDContextMenuItem& addItem(int index, int value);

  // The animation, on unscaled time; the layout follows.
  void update(float dt);
  // Starts the closing animation (once).
  void close();
  // The value of the item within kItemRadius of the point (first in order); -1 for none, and
  // always while the menu opens or closes.
  int hitTest(int x, int y);

  // Angles of the items for the current centre; fixed places for the four tower families
  // away from the edges. The drawing runs it every frame; the hit test reads its angles.
  void layout();
  // Where item i is drawn, with the animation's growth.
  math::Vector2 itemPosition(std::size_t i) const;
  // 0..1 while opening, 1..0 while closing, else 1.
  float growth() const;

  // Drawing (TDContextMenuDraw.cpp): the range preview, the tower, then each item's icon,
  // ability icons and price. Writes nothing the menu's input reads.
  void draw(render::Graphics& graphics);
  void drawRangePreview(render::Graphics& graphics);
  // The picture an item shows: its tower's icon, else the sale's, or the spot purchase's.
  render::Image* itemIcon(const TDContextMenuItem& item) const;
  // Whether the items, open, cover part of the box with their icons, ability icons or price
  // lines: what lies there is hidden under the menu while it shows.
  bool covers(const math::RectF& box) const;

  bool belongsTo(const TDSpotFrame* frame) const { return spotFrame && spotFrame == frame; }
  bool belongsTo(const TDTower* tower) const { return this->tower && this->tower == tower; }

  std::vector<std::unique_ptr<TDContextMenuItem>> items;
  int state = kOpening;
  float clock = 0.0f;
  bool edgeAdjusted = false;
  int kind = kTowerMenu;
  int hoveredValue = -1;
  TDContextMenuItem* selectedItem = nullptr;
  TDTower* tower = nullptr;
  TDSpotFrame* spotFrame = nullptr;
  float startAngle = 0.0f;
  float endAngle = 360.0f;
  float radius = 64.0f;
  float centreX = 0.0f;
  float centreY = 0.0f;
  bool visible = true;
  // The price labels and the caption lines of the items, each kept apart so that an unchanged
  // text keeps its layout (an item with both would otherwise lay one out again every frame).
  std::vector<std::unique_ptr<AttributedText>> labels;
  std::vector<std::unique_ptr<AttributedText>> captions;

 private:
  TDMap* mMap;
};
