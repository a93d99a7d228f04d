#pragma once
// Pickups: gems dropped by killed units fly to a landing point, lie until clicked or
// collected automatically, then fly to the HUD's gem counter.

#include <memory>
#include <vector>

#include "Core/Math/Vector2.h"

class TDMap;
namespace render {
class Graphics;
}

class TDTowerSpecial {
 public:
  enum State { kFlying = 0, kLying = 1, kCollected = 2 };

  virtual ~TDTowerSpecial() = default;
  virtual void update(float dt) { clock += dt; }
  virtual void setState(int newState) { state = newState; }
  virtual void draw(render::Graphics& graphics) { (void)graphics; }

  float clock = 0.0f;
  int state = kFlying;
  bool alive = true;
  math::Vector2 position;  // where it is shown, computed in update
};

using TDPickupList = std::vector<std::unique_ptr<TDTowerSpecial>>;

// Updates each pickup; those no longer alive are deleted.
void updatePickups(TDPickupList& pickups, float dt);
void drawPickups(const TDPickupList& pickups, render::Graphics& graphics);
void setPickupStates(TDPickupList& pickups, int state);
// The first lying pickup within squared distance 600 of (x, y); null when none.
TDTowerSpecial* pickupAt(const TDPickupList& pickups, float x, float y);
inline bool hasPickupAt(const TDPickupList& pickups, float x, float y) { return pickupAt(pickups, x, y) != nullptr; }
