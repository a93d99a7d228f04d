/*
 * Samples an animated object's channels at one time and writes the results onto a layer: position,
 * rotation and scale only when they differ from the layer's own values, opacity and colour on
 * every call.
 */
#include "Framework/Animation/LayerAnim.h"

#include <algorithm>

#include "Core/Animation/AnimData.h"
#include "Framework/Layer/Layer.h"

namespace animation {
namespace {

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

QSResultEnum LayerAnim::Update(float time) {
  // Either pointer null fails without touching the layer; the channels are indexed by the channel
  // constants, so the object must hold one channel per constant.
  if (!mLayer || !mObject) return QS_FAIL;
  const auto& channels = mObject->channels;
  const auto at = [&](int channel) { return channels[channel].Evaluate(time); };

  const math::Vector3 position{at(ChannelPositionX), at(ChannelPositionY), at(ChannelPositionZ)};
  const math::Vector3 rotation{at(ChannelRotationX), at(ChannelRotationY), at(ChannelRotationZ)};
  const math::Vector3 scale{at(ChannelScaleX), at(ChannelScaleY), at(ChannelScaleZ)};
  // Exact comparison: any difference, however small, is written through the setter.
  const auto same = [](const math::Vector3& a, const math::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  };
  // The setters mark the transform changed and the parent-space box stale.
  if (!same(position, mLayer->GetPosition())) mLayer->SetPosition(position);
  if (!same(rotation, mLayer->GetRotation())) mLayer->SetRotation(rotation);
  if (!same(scale, mLayer->GetScale())) mLayer->SetScale(scale);

  // Dissolve 0.3 gives alpha 0.7; dissolve 1.5 is clamped to 1 and gives alpha 0.
  mLayer->SetAlpha(1.0f - Clamp01(at(ChannelDissolve)));
  if (mObject->hasColor) {
    // Starting from the layer's colour keeps its alpha component as it is; only red, green and
    // blue are replaced.
    render::Color colour = mLayer->GetColor();
    colour.r = Clamp01(mObject->color[ColorRed].Evaluate(time));
    colour.g = Clamp01(mObject->color[ColorGreen].Evaluate(time));
    colour.b = Clamp01(mObject->color[ColorBlue].Evaluate(time));
    mLayer->SetColor(colour);
    mLayer->SetTint(Clamp01(mObject->color[ColorTint].Evaluate(time)));
  }
  return QS_OK;
}

}  // namespace animation
