#pragma once

#include <string>
#include <string_view>

#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/sprites/TDSprite.h"

class TDUnit;

// An animated effect that plays its sprite set's own layers once (or loops) at 20 frames
// per second, optionally after a delay and following a unit.
class TDAnimatedSprite : public TDSprite {
 public:
  explicit TDAnimatedSprite(const std::wstring& spriteSet);
  // As new on that set: at (0, 0), following no unit, alive, once, without a delay.
  void restart(std::wstring_view spriteSet);

  // Follows the unit's position; a null unit changes nothing. The unit must outlive the
  // sprite or detach it (TDMap::onUnitRemoved does).
  void attachTo(const TDUnit* unit);
  const TDUnit* attachedUnit() const { return mUnit; }
  void detach() { mUnit = nullptr; }

  void update(float dt) override;
  // After the delay: the current frame at the attached unit or the sprite's place, faded out
  // over the last 0.2 s; the context colour is white again afterwards.
  void draw(render::Graphics& graphics) override;
  void queueDraw(TDMap& map) override;
  // Alpha of the last 0.2 s fade-out (1 before it).
  float fade() const;

  float elapsed = 0.0f;
  TDAnimationPlayer player;
  bool loop = false;
  float delay = 0.0f;

 private:
  const TDUnit* mUnit = nullptr;
};
