#include "Src/td/draw/sprites/TDAnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Core/Render/Graphics.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"

namespace {

// Right or bottom edge of a layer; rectangles come from picture files, so the sum is
// taken wide and kept within int.
int FarEdge(std::int32_t origin, std::int32_t size) {
  const std::int64_t edge = static_cast<std::int64_t>(origin) + size;
  return static_cast<int>(std::min<std::int64_t>(edge, std::numeric_limits<int>::max()));
}

}  // namespace

TDFrameExtent frameListExtent(const std::vector<std::unique_ptr<TDFrameEntry>>& frames) {
  TDFrameExtent extent;
  for (const auto& frame : frames) {
    extent.width = std::max(extent.width, FarEdge(frame->rect.x, frame->rect.width));
    extent.height = std::max(extent.height, FarEdge(frame->rect.y, frame->rect.height));
  }
  return extent;
}

TDAnimationPlayer::TDAnimationPlayer(const std::wstring& spriteSet, const std::string& animation)
    : mSet(TDResources::Instance()->getSpriteSetByName(spriteSet)), mAnimation(animation), mSetName(spriteSet) {
  placeAnchor();
}

void TDAnimationPlayer::restart(std::wstring_view spriteSet) {
  mSetName.assign(spriteSet);
  mSet = TDResources::Instance()->getSpriteSetByName(mSetName);
  mAnimation.clear();
  clock = 0.0f;
  rate = kDefaultRate;
  placeAnchor();
}

void TDAnimationPlayer::placeAnchor() {
  anchorX = kDefaultAnchorX;
  anchorY = kDefaultAnchorY;
  const TDSpriteSet::FrameList& points = mSet->frames("s_point");
  if (!points.empty()) {
    anchorX = static_cast<float>(points.front()->rect.x);
    anchorY = static_cast<float>(points.front()->rect.y);
  }
}

int TDAnimationPlayer::frameCount() const { return static_cast<int>(mSet->frames("").size()); }

void TDAnimationPlayer::update(float dt) {
  clock += dt;
  // A restart rather than a subtraction: a long frame does not skip into the next round.
  if (clock >= static_cast<float>(frameCount()) / rate) clock = 0.0f;
}

TDFrameEntry* TDAnimationPlayer::currentFrame(float x, float y, float angle) {
  const TDSpriteSet::FrameList& group = mSet->frames(mAnimation);
  if (group.empty()) return nullptr;
  // The clock wraps by the own-layer count, which a named group may fall short of; its last
  // frame then holds. Rounding at the very end of a round is kept inside too.
  const float last = static_cast<float>(group.size() - 1);
  const float position = std::floor(clock * rate);
  const auto index = static_cast<std::size_t>(std::clamp(position, 0.0f, last));
  TDFrameEntry& frame = *group[index];

  // Drawn centred, the frame turns about its own centre and keeps its place in the picture
  // relative to the anchor, which lands on (x, y). The picture's extent would be added and
  // taken away again, so it is left out.
  const math::Rect& rect = frame.rect;
  frame.transform.Reset();
  frame.transform.Rotate(angle);
  frame.transform.Translate(static_cast<float>(rect.x) + static_cast<float>(rect.width) * 0.5f - anchorX + x,
                            static_cast<float>(rect.y) + static_cast<float>(rect.height) * 0.5f - anchorY + y);
  return &frame;
}

void TDAnimationPlayer::draw(render::Graphics& graphics, float x, float y, float angle) {
  TDFrameEntry* frame = currentFrame(x, y, angle);
  if (!frame || !frame->image) return;
  auto param = graphics.DrawImage(frame->image).Transform(frame->transform);
  param->alignX = render::DrawImageParam::AlignCentre;
  param->alignY = render::DrawImageParam::AlignCentre;
}
