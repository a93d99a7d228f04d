#pragma once
// The small list helpers the level keeps beside its sprites.

#include <memory>
#include <vector>

#include "Src/td/draw/sprites/TDSprite.h"

class TDAnimatedSprite;
class TDFrameEntry;

namespace layer {
class Layer;
}

using TDSpriteList = std::vector<std::unique_ptr<TDSprite>>;

// Appends the sprite unless it is null.
void addEffectSprite(TDSpriteList& list, std::unique_ptr<TDSprite> sprite);
using TDSpareSprites = std::vector<std::unique_ptr<TDAnimatedSprite>>;
// Updates every sprite in order; one that is dead afterwards is removed: a plain animated
// sprite goes to `spare` when given (while it keeps fewer than kMaxSpareSprites), any other
// is deleted.
void updateEffectSprites(TDSpriteList& list, float dt, TDSpareSprites* spare = nullptr);
constexpr std::size_t kMaxSpareSprites = 256;

// Frames in window-layout order: lower layer order first.
bool compareLayerOrder(const TDFrameEntry* a, const TDFrameEntry* b);
// Takes a layer out of its parent's children; the layer is returned either way (null stays
// null). Nothing else changes: whoever owns it still does.
layer::Layer* detachLayer(layer::Layer* layer);

// 0 below 0.
inline float clampNonNegative(float x) { return x < 0.0f ? 0.0f : x; }
// One step each way: +360 below 0, then -360 above 360.
float wrapAngle(float degrees);
float angleMinus90(float degrees);
// A point between the radii a and b around the centre, at a random angle.
struct TDRingPoint {
  float x, y;
};
TDRingPoint randomPointInRing(float centreX, float centreY, float a, float b);
