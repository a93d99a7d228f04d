/*
 * Keeps the item's prototype pointer in step with its ownership. An owned copy is stored and
 * pointed at, while a shared prototype first releases any owned copy.
 */
#include "Src/td/level/ringmenu/TDContextMenuItem.h"

#include "Src/td/data/TDUnitProto.h"

void TDContextMenuItem::setOwnedPrototype(std::unique_ptr<TDUnitProto> copy) {
  mOwned = std::move(copy);
  mPrototype = mOwned.get();
}

void TDContextMenuItem::setSharedPrototype(const TDUnitProto* shared) {
  mOwned.reset();
  mPrototype = shared;
}

int TDContextMenuItem::prototypeId() const { return mPrototype ? mPrototype->id : -1; }
