/*
 * Plays a sprite set through a TDAnimationPlayer at 20 frames per second. update advances elapsed,
 * counts delay down, ends or rewinds the animation once elapsed passes the last frame, and steps
 * the player only while delay is below zero. draw puts the frame at the attached unit's position
 * or at (x, y), fading it out at the end.
 */
#include "Src/td/draw/sprites/TDAnimatedSprite.h"

#include <algorithm>

#include "Core/Render/Graphics.h"
#include "Src/td/combat/TDUnit.h"

namespace {

constexpr float kFrameRate = 20.0f;
constexpr float kFadeSeconds = 0.2f;

}  // namespace

TDAnimatedSprite::TDAnimatedSprite(const std::wstring& spriteSet) : player(spriteSet) { player.rate = kFrameRate; }

void TDAnimatedSprite::restart(std::wstring_view spriteSet) {
  player.restart(spriteSet);
  player.rate = kFrameRate;
  x = 0.0f;
  y = 0.0f;
  alive = true;
  elapsed = 0.0f;
  loop = false;
  delay = 0.0f;
  mUnit = nullptr;
}

void TDAnimatedSprite::attachTo(const TDUnit* unit) {
  if (unit) mUnit = unit;
}

void TDAnimatedSprite::update(float dt) {
  elapsed += dt;
  delay -= dt;
  // With 10 frames at rate 20 the end comes once elapsed exceeds 0.45 s. Looping resets elapsed
  // and delay but not the player.
  if (static_cast<float>(player.frameCount() - 1) < elapsed * player.rate) {
    if (loop) {
      elapsed = 0.0f;
      delay = 0.0f;
    } else {
      alive = false;
    }
  }
  if (delay < 0.0f) player.update(dt);
}

void TDAnimatedSprite::draw(render::Graphics& graphics) {
  // remaining counts to the end of the last frame: 10 frames and an elapsed time of 0.4 leave 0.1,
  // which gives alpha 0.5.
  const float remaining = static_cast<float>(player.frameCount()) / player.rate - elapsed;
  if (remaining < kFadeSeconds) graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, remaining / kFadeSeconds);
  if (delay < 0.0f) {
    const float atX = mUnit ? mUnit->position.x : x;
    const float atY = mUnit ? mUnit->position.y : y;
    player.draw(graphics, atX, atY, 0.0f);
  }
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}

void TDAnimatedSprite::queueDraw(TDMap& map) {
  // The level draws its sprites directly (draw); it keeps no list of queued frames to
  // append to, so nothing is queued.
  (void)map;
}

float TDAnimatedSprite::fade() const {
  const float remaining = static_cast<float>(player.frameCount()) / player.rate - elapsed;
  if (remaining >= kFadeSeconds) return 1.0f;
  return std::clamp(remaining / kFadeSeconds, 0.0f, 1.0f);
}
