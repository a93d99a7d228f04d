/*
 * Creates the wave markers from spawn points and tests clicks against them; every marker uses the
 * one picture looked up at construction.
 */
#include "Src/td/level/waves/TDWaveHint.h"

#include <algorithm>

#include "Core/Math/MathFunctions.h"
#include "Src/td/level/TDPoint.h"
#include "Src/td/draw/sprites/TDResources.h"

TDWaveHint::TDWaveHint() {
  if (const TDFrameEntry* frame = TDResources::Instance()->findFrame(L"td/ui", L"ui/wave_hint", "")) {
    mImage = frame->image;
  }
}

void TDWaveHint::addHint(const TDPoint& point) {
  auto frame = std::make_unique<TDFrameEntry>();
  frame->image = mImage;
  // The origin is clamped so that an off-map point still gives an on-screen marker, and the size
  // is capped at 4096, which keeps the sums in hitTest within int.
  frame->rect.x = std::clamp(math::TruncateToInt(point.x), 0, 1024);
  frame->rect.y = std::clamp(math::TruncateToInt(point.y), 0, 760);
  if (mImage) {
    frame->rect.width = static_cast<int>(std::min<std::uint32_t>(mImage->GetWidth(), 4096));
    frame->rect.height = static_cast<int>(std::min<std::uint32_t>(mImage->GetHeight(), 4096));
  }
  mFrames.push_back(std::move(frame));
}

bool TDWaveHint::hitTest(int x, int y) const {
  for (const auto& frame : mFrames) {
    const int l = frame->rect.x, t = frame->rect.y, w = frame->rect.width, h = frame->rect.height;
    // Markers with a left value above 512 reach leftwards: l 800 and w 64 take x 737..799, while l
    // 100 and w 64 take x 100..164.
    const bool across = l > 512 ? (l - w < x && x < l) : (l <= x && x <= l + w);
    if (!across) continue;
    // Vertically the marker is centred on t; when t is below 700 on screen, the full height above
    // t also counts.
    if (t - h / 2 <= y && y <= t + h / 2) return true;
    if (t > 700 && t - h <= y && y <= t) return true;
  }
  return false;
}
