#pragma once

#include <vector>

#include "Src/td/combat/TDBullet.h"

// A spell cast at a point: sets up its area modifiers and effects, then hurts each unit in
// its area once while it lasts.
class TDSpell : public TDBullet {
 public:
  TDSpell(TDMap& map, int protoId);

  // The cast at the spell's position, with the owned upgrades applied to its prototype.
  void cast();
  void update(float dt) override;

  int protoId = 0;

 private:
  std::vector<TDUnit*> mInside;  // reused between updates
};
