#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDFrameEntry;
class TDSpriteSet;

namespace render {
class Graphics;
}

// The size of the picture a group's frames lie in: the largest right and bottom edges, at
// least 0.
struct TDFrameExtent {
  int width = 0;
  int height = 0;
};
TDFrameExtent frameListExtent(const std::vector<std::unique_ptr<TDFrameEntry>>& frames);

// Plays a frame group of a sprite set at a fixed rate and places its frames around an
// anchor point.
class TDAnimationPlayer {
 public:
  // The set of that name (made when missing); an empty animation name plays the set's own
  // layers. The anchor is the top-left of the first "s_point" frame, else (50, 30).
  TDAnimationPlayer(const std::wstring& spriteSet, const std::string& animation = "");
  // As new on that set's own layers, keeping the storage of its names.
  void restart(std::wstring_view spriteSet);

  // Frames of the own-layer group.
  int frameCount() const;
  // The clock restarts at 0 once it reaches frameCount / rate.
  void update(float dt);
  // The frame at the clock with its transform placed so that the anchor lands on (x, y),
  // rotated by `angle` degrees about the frame's centre; null for an empty group. The
  // transform is written into the entry, which every player of the set shares.
  TDFrameEntry* currentFrame(float x, float y, float angle);
  // The current frame's picture centred under its transform; nothing for an empty group or
  // a picture that did not load.
  void draw(render::Graphics& graphics, float x, float y, float angle);

  TDSpriteSet* spriteSet() const { return mSet; }
  const std::string& animation() const { return mAnimation; }

  static constexpr float kDefaultAnchorX = 50.0f;
  static constexpr float kDefaultAnchorY = 30.0f;
  static constexpr float kDefaultRate = 30.0f;

  float clock = 0.0f;
  float anchorX = kDefaultAnchorX;
  float anchorY = kDefaultAnchorY;
  float rate = kDefaultRate;  // frames per second

 private:
  // The anchor of the set: its first "s_point" frame, else the default.
  void placeAnchor();

  TDSpriteSet* mSet;  // owned by TDResources
  std::string mAnimation;
  std::wstring mSetName;
};
