#pragma once

#include "Src/td/draw/sprites/TDFrameEntry.h"

// A window's button picture: it grows while the pointer is over it and shrinks back after.
class TDButtonFrame : public TDFrameEntry {
 public:
  using TDFrameEntry::TDFrameEntry;

  // Centred on its rectangle, its size times the hover scale times `scale`, the window
  // scaled about the design centre.
  void draw(render::Graphics& graphics, float scale) override;
  // Hovered when the point lies strictly inside the rectangle.
  bool hitTest(int x, int y) override;
  // Grows by 0.5 per second to 1.1 while hovered, shrinks by 1 per second to 1.0 after.
  void updateHover(float dt) override;

  float hoverScale = 1.0f;
  bool hovered = false;
};
