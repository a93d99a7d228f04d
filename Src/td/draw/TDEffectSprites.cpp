/*
 * Helpers the level uses around its sprite lists: appending, an in-order update that drops
 * finished sprites, angle wrapping, random points in a ring, a frame order comparator and
 * detaching a layer from its parent. updateEffectSprites compacts the list in place, so the
 * survivors keep their relative order. When a spare list is given, it moves finished plain
 * animated sprites into it for later reuse instead of deleting them.
 */
#include "Src/td/draw/TDEffectSprites.h"

#include <cmath>
#include <typeinfo>
#include <utility>

#include "Core/Math/Random.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"

void addEffectSprite(TDSpriteList& list, std::unique_ptr<TDSprite> sprite) {
  if (sprite) list.push_back(std::move(sprite));
}

void updateEffectSprites(TDSpriteList& list, float dt, TDSpareSprites* spare) {
  // One pass that keeps the order: a sprite goes as soon as its update ends it, and the
  // survivors close up behind it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::unique_ptr<TDSprite>& sprite = list[i];
    if (sprite) sprite->update(dt);
    if (!sprite || !sprite->isAlive()) {
      const TDSprite* finished = sprite.get();
      // The exact typeid test keeps only sprites whose dynamic type is TDAnimatedSprite itself;
      // subclasses are deleted. The spare list reserves its full 256 on first use, so it never
      // regrows while filling.
      if (spare && finished && typeid(*finished) == typeid(TDAnimatedSprite) && spare->size() < kMaxSpareSprites) {
        if (spare->capacity() == 0) spare->reserve(kMaxSpareSprites);
        spare->emplace_back(static_cast<TDAnimatedSprite*>(sprite.release()));
      }
      sprite.reset();
      continue;
    }
    if (kept != i) list[kept] = std::move(sprite);
    ++kept;
  }
  list.resize(kept);
}

float wrapAngle(float degrees) {
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees > 360.0f) degrees -= 360.0f;
  return degrees;
}

// Subtracts 90 with one wrap: 30 gives 300, 120 gives 30.
float angleMinus90(float degrees) { return degrees < 90.0f ? degrees + 270.0f : degrees - 90.0f; }

TDRingPoint randomPointInRing(float centreX, float centreY, float a, float b) {
  const float angle = math::Random(0) * 360.0f;
  const float t = math::Random(0);
  // t = 0 gives radius b and t near 1 gives radius a, so the order of a and b does not matter; a =
  // 40, b = 20, t = 0.5 gives 30.
  const float distance = b + t * (a - b);
  const float radians = angle * 3.1415927f / 180.0f;
  return {centreX + distance * std::cos(radians), centreY + distance * std::sin(radians)};
}

bool compareLayerOrder(const TDFrameEntry* a, const TDFrameEntry* b) { return a->layerOrder < b->layerOrder; }

layer::Layer* detachLayer(layer::Layer* layer) {
  if (layer && layer->GetParent() && !layer->GetParent()->GetChildren().empty()) {
    layer->GetParent()->RemoveChild(layer);
  }
  return layer;
}
