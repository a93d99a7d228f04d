#pragma once

#include <vector>

#include "Src/td/data/TDParamSet.h"

class TDFrameEntry;

namespace tinyxml2 {
class XMLElement;
}

// A build spot. Its parameters give the prices ("cost_gold", "cost_real"), the look
// ("type" 0, 1 or 2), the bonuses of a tower built on it ("radius_mult", "damage_mult",
// "income_mult") and a tower built at load ("tower_id").
class TDSpot {
 public:
  // "x", "y" (not scaled) and the parameters; a spot that costs nothing is bought.
  explicit TDSpot(const tinyxml2::XMLElement& element);

  int costGold = 0;
  int costGems = 0;
  int type = 0;
  TDParamSet params;
  std::vector<TDFrameEntry*> icons;  // owned by the spot layer
  float x = 0.0f;
  float y = 0.0f;
  bool bought = false;
};
