#pragma once

class TDMap;

// A short-lived picture of the level (effects over units, towers and spells).
class TDSprite {
 public:
  virtual ~TDSprite() = default;
  virtual bool isAlive() const { return alive; }
  // Queues the current frame on the map's list of frames to draw.
  virtual void queueDraw(TDMap& map) { (void)map; }
  virtual void update(float dt) { (void)dt; }

  float x = 0.0f;
  float y = 0.0f;
  bool alive = true;
};
