#pragma once

class TDMap;

namespace render {
class Graphics;
}

// A short-lived picture of the level (effects over units, towers and spells).
class TDSprite {
 public:
  virtual ~TDSprite() = default;
  virtual bool isAlive() const { return alive; }
  virtual void draw(render::Graphics& graphics) { (void)graphics; }
  // Queues the current frame on the map's list of frames to draw.
  virtual void queueDraw(TDMap& map) { (void)map; }
  virtual void update(float dt) { (void)dt; }

  float x = 0.0f;
  float y = 0.0f;
  bool alive = true;
};
