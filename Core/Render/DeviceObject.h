#pragma once

#include <cstddef>
#include <vector>

#include "Core/Base/NoCopy.h"

namespace render {

class Render;

// Base of the device objects a renderer keeps lists of (buffers, textures, shader
// implementations), so that the back end can walk them when the device is lost and reset.
class DeviceObject : public base::NoCopy {
 public:
  // Null once the renderer has gone before the object.
  Render* GetRender() const { return mRender; }

 protected:
  explicit DeviceObject(Render* render) : mRender(render) {}
  ~DeviceObject() = default;

 private:
  template <class T>
  friend class DeviceList;
  friend class Render;

  Render* mRender;
  std::size_t mSlot = 0;  // position in its renderer's list
};

// The live objects of one kind. Objects know their slot, so adding and removing are
// constant time; the order is not meaningful.
template <class T>
class DeviceList {
 public:
  void Add(T* item) {
    item->mSlot = mItems.size();
    mItems.push_back(item);
  }
  void Remove(T* item) {
    const std::size_t slot = item->mSlot;
    if (slot >= mItems.size() || mItems[slot] != item) return;
    mItems[slot] = mItems.back();
    mItems[slot]->mSlot = slot;
    mItems.pop_back();
  }
  const std::vector<T*>& Items() const { return mItems; }

 private:
  std::vector<T*> mItems;
};

}  // namespace render
