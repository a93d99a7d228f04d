/*
 * Builds a button out of engine layers: two picture layers centred on the button's origin and a
 * text layer, all children of the button itself. Hover is tested against the normal picture and
 * shown by scaling the whole layer.
 */
#include "Src/td/hud/HUDLayerButton.h"

#include <algorithm>

#include "Core/Render/DrawTextParam.h"
#include "Core/Render/Font.h"
#include "Core/Render/TextFormat.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/hud/HUDBoard.h"

namespace {

// Example: a 120 by 40 frame puts its layer at (-60, -20), so the picture's centre sits on the
// button's position.
void centreOn(layer::ImageLayer& layer, const TDFrameEntry& frame) {
  layer.SetPosition(-static_cast<float>(frame.rect.width) / 2.0f, -static_cast<float>(frame.rect.height) / 2.0f);
}

}  // namespace

HUDLayerButton::HUDLayerButton(HUDBoard& board, const TDFrameEntry& normal, const TDFrameEntry& over,
                               const std::wstring& label)
    : mNormalImage(normal.image),
      mOverImage(over.image),
      mNormalLayer(normal.image),
      mOverLayer(over.image),
      mLabelLayer(board.fontHandle(HUDBoard::kMain42_3), label, 400.0f, 0.0f, render::kTextAlignCentre, false) {
  centreOn(mNormalLayer, normal);
  centreOn(mOverLayer, over);
  mLabelLayer.SetPosition(0.0f, 0.0f);
  mLabelLayer.SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
  AddChild(&mNormalLayer);
  AddChild(&mOverLayer);
  AddChild(&mLabelLayer);
}

// The child layers are members, so they are detached here before they are destroyed.
HUDLayerButton::~HUDLayerButton() {
  RemoveChild(&mLabelLayer);
  RemoveChild(&mOverLayer);
  RemoveChild(&mNormalLayer);
}

void HUDLayerButton::updateHover(int x, int y) {
  // Example: a button at (300, 200) with a 120 by 40 picture is hovered for 240 < x < 360 and 180
  // < y < 220. Without a picture the box is empty and never hovered.
  const float left = GetPosition().x + mNormalLayer.GetPosition().x;
  const float top = GetPosition().y + mNormalLayer.GetPosition().y;
  const float width = mNormalImage ? static_cast<float>(mNormalImage->GetWidth()) : 0.0f;
  const float height = mNormalImage ? static_cast<float>(mNormalImage->GetHeight()) : 0.0f;
  const auto px = static_cast<float>(x);
  const auto py = static_cast<float>(y);
  mHovered = left < px && px < left + width && top < py && py < top + height;
}

void HUDLayerButton::animateHover(float dt) {
  mScale = mHovered ? std::min(mScale + dt, 1.1f) : std::max(mScale - dt * 0.5f, 1.0f);
  SetScale({mScale, mScale, mScale});
}
