#pragma once

#include "Src/td/combat/pickups/TDGoldSpecial.h"

class TDUnit;

// The gem a killed unit drops.
class TDCrystallSpecial : public TDGoldSpecial {
 public:
  TDCrystallSpecial(TDMap& map, const TDUnit& unit);

  // Collecting also tells the tutorial.
  void setState(int newState) override;

 private:
  TDMap* mMap;
};
