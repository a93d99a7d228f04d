#pragma once

#include <memory>
#include <string>

class TDSpriteSet;
class TDUnitProto;

// One choice of the ring menu: a tower to build, an upgrade, a tier, the sell item or the
// purchase of a spot.
class TDContextMenuItem {
 public:
  TDContextMenuItem(int index, int value) : index(index), value(value) {}

  // The upgraded copy that the item shows (price, icon); the item owns it.
  void setOwnedPrototype(std::unique_ptr<TDUnitProto> copy);
  // A prototype of the store that the item only points at (the tier item).
  void setSharedPrototype(const TDUnitProto* shared);
  const TDUnitProto* prototype() const { return mPrototype; }
  bool ownsPrototype() const { return mOwned != nullptr; }
  // The prototype's id; -1 without a prototype.
  int prototypeId() const;

  const TDSpriteSet* image = nullptr;  // the prototype's sprite set; owned by the resources
  // What the label shows; '$' and '#' stand for the money and gem icons.
  std::wstring label;
  float angle = 0.0f;  // degrees, written by the layout
  int index = 0;
  // 0 sell, > 0 a tower or upgrade id (the purchase and the tier item: 1), < 0 nothing.
  int value = 0;

 private:
  std::unique_ptr<TDUnitProto> mOwned;
  const TDUnitProto* mPrototype = nullptr;
};
