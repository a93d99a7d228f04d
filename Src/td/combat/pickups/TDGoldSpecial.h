#pragma once

#include <memory>

#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"

namespace render {
class Image;
}

// A pickup that flies along a curve from `start` over `apex` to `target`.
class TDGoldSpecial : public TDTowerSpecial {
 public:
  TDGoldSpecial(const std::wstring& spriteSet, float framesPerSecond);

  void update(float dt) override;
  void setState(int newState) override;
  // The landing shadow, then the sprite where update placed it.
  void draw(render::Graphics& graphics) override;
  // Alpha of the landing shadow (0 while none shows).
  float shadowAlpha() const;

  TDAnimationPlayer sprite;
  render::Image* shadow = nullptr;  // owned by its sprite set
  math::Vector2 start;
  math::Vector2 target;
  math::Vector2 apex;
};
