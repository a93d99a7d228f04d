#include "Src/td/draw/sprites/TDButtonFrame.h"

#include <algorithm>

#include "Core/Math/Transform2D.h"
#include "Core/Render/Graphics.h"

namespace {

constexpr float kDesignCentreX = 512.0f;
constexpr float kDesignCentreY = 384.0f;
constexpr float kMaxHover = 1.1f;
constexpr float kGrowPerSecond = 0.5f;
constexpr float kShrinkPerSecond = 1.0f;

}  // namespace

void TDButtonFrame::draw(render::Graphics& graphics, float scale) {
  if (!image) return;
  // In this order the translation lands in the post offset of the hover scale and the window
  // scale keeps it: the picture stays centred on its rectangle whatever the two scales.
  math::Transform2D transform;
  transform.Scale(hoverScale, hoverScale);
  const long long centreX = static_cast<long long>(rect.x) + rect.width / 2;
  const long long centreY = static_cast<long long>(rect.y) + rect.height / 2;
  transform.Translate(static_cast<float>(centreX) - kDesignCentreX, static_cast<float>(centreY) - kDesignCentreY);
  transform.Scale(scale, scale);
  transform.Translate(kDesignCentreX, kDesignCentreY);
  auto param = graphics.DrawImage(image).Transform(transform);
  param->alignX = render::DrawImageParam::AlignCentre;
  param->alignY = render::DrawImageParam::AlignCentre;
}

bool TDButtonFrame::hitTest(int x, int y) {
  // Wide sums: rectangles come from picture files.
  const long long left = rect.x;
  const long long top = rect.y;
  hovered = left < x && x < left + rect.width && top < y && y < top + rect.height;
  return hovered;
}

void TDButtonFrame::updateHover(float dt) {
  if (hovered) {
    hoverScale = std::min(hoverScale + dt * kGrowPerSecond, kMaxHover);
  } else {
    hoverScale = std::max(hoverScale - dt * kShrinkPerSecond, 1.0f);
  }
}
