#pragma once

#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Render/DeviceObject.h"

namespace render {

// A device vertex or index buffer of `count` elements. Locking hands out the whole buffer
// (discarding what it held); the caches append to it through Take until it is unlocked.
class Buffer : public DeviceObject {
 public:
  // `formatIndex` is the vertex format of a vertex buffer, -1 for an index buffer.
  Buffer(Render* render, std::uint32_t elementSize, std::uint32_t count, int formatIndex);
  virtual ~Buffer();

  // Locks the whole buffer, discarding its contents; the used count restarts at 0.
  virtual QSResultEnum Lock() = 0;
  virtual QSResultEnum Unlock() = 0;
  virtual QSResultEnum OnRestore() = 0;
  virtual QSResultEnum OnLost() = 0;
  virtual bool IsUnlocked() const { return !mLocked; }
  virtual QSResultEnum Create() = 0;

  std::uint32_t GetElementSize() const { return mElementSize; }
  std::uint32_t GetCount() const { return mCount; }
  int GetFormatIndex() const { return mFormatIndex; }
  bool IsLocked() const { return mLocked; }
  std::uint32_t GetUsed() const { return mUsed; }
  // Elements a caller can still take: all of them until the next lock discards.
  std::uint32_t GetFree() const { return mLocked ? mCount - mUsed : mCount; }
  // The locked memory; null while unlocked.
  std::uint8_t* GetMemory() const { return mMemory; }

  // Reserves `count` elements after those in use (the caller checked GetFree) and returns
  // the first one's index.
  std::uint32_t Take(std::uint32_t count) {
    const std::uint32_t first = mUsed;
    mUsed += count;
    return first;
  }

 protected:
  void SetLocked(std::uint8_t* memory) {
    mLocked = true;
    mMemory = memory;
    mUsed = 0;
  }
  void SetUnlocked() {
    mLocked = false;
    mMemory = nullptr;
    mUsed = 0;
  }

 private:
  std::uint32_t mElementSize;
  std::uint32_t mCount;
  int mFormatIndex;
  bool mLocked = false;
  std::uint8_t* mMemory = nullptr;
  std::uint32_t mUsed = 0;
};

}  // namespace render
