#pragma once

#include <memory>
#include <vector>

#include "Src/td/combat/modifiers/TDModifier.h"

class DotModifier;

// A poison spell's cloud: every unit within diameter / 2 of the centre catches a poison
// (DotModifier with the cloud's amount and duration) unless it already holds one it may not
// stack with.
class DotModifierArea : public TDModifier {
 public:
  DotModifierArea(TDMap& map, float x, float y, float diameter, float amount, float duration);
  ~DotModifierArea() override;

  bool apply(TDUnit* target, float dt) override;

  float x;
  float y;
  float diameter;

 private:
  std::vector<TDUnit*> mInside;  // reused between applies
  std::unique_ptr<DotModifier> mPoison;  // the next poison to hand out
};
