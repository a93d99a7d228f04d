#pragma once

#include <memory>
#include <vector>

#include "Src/td/draw/sprites/TDFrameEntry.h"

class TDPoint;

// The markers at the spawn points of the next wave, which the player clicks to call it
// early, and the time on the wave clock when it is due.
class TDWaveHint {
 public:
  // Takes the marker picture "ui/wave_hint" of the set "td/ui".
  TDWaveHint();

  // A marker at the point, kept on screen (left in 0..1024, top in 0..760).
  void addHint(const TDPoint& point);
  // True when a marker is under the point: markers in the right half point left.
  bool hitTest(int x, int y) const;
  void hide() { mFrames.clear(); }
  bool showsMarkers() const { return !mFrames.empty(); }
  const std::vector<std::unique_ptr<TDFrameEntry>>& frames() const { return mFrames; }

  float nextWaveTime = 0.0f;

 private:
  render::Image* mImage = nullptr;  // owned by the sprite set
  std::vector<std::unique_ptr<TDFrameEntry>> mFrames;
};
