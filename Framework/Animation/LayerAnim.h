#pragma once

#include "Core/Animation/Anim.h"

namespace layer {
class Layer;
}

namespace animation {

struct AnimObject;

// Plays one animated object onto a layer. Owns neither.
class LayerAnim : public Anim {
 public:
  LayerAnim(layer::Layer* layer, const AnimObject* object) : mLayer(layer), mObject(object) {}

  // Position, rotation and scale are written only where they changed; alpha (1 - dissolve)
  // and, with a colour block, colour and tint every time, clamped to [0, 1].
  QSResultEnum Update(float time) override;

  layer::Layer* GetLayer() const { return mLayer; }
  const AnimObject* GetObject() const { return mObject; }

 private:
  layer::Layer* mLayer;
  const AnimObject* mObject;
};

}  // namespace animation
