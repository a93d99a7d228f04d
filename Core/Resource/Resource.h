#pragma once

#include <string>

#include "Core/Base/NoCopy.h"
#include "Core/Base/Result.h"

namespace resource {

// A named, shared, counted resource. Getting one from the ResourceManager and loading it
// are separate steps: whoever finds it not loaded loads it.
class Resource : public base::NoCopy {
 public:
  Resource() = default;
  virtual ~Resource() = default;

  // Hands the object back to its type's registry (ResourceManager::Release<T>); reached
  // when the last counted handle goes.
  virtual QSResultEnum Destroy() = 0;
  // Called once the name is assigned; a non-zero result refuses the name.
  virtual QSResultEnum OnNameSet() { return QS_OK; }
  virtual QSResultEnum DoLoad() = 0;
  virtual QSResultEnum DoUnLoad() = 0;

  QSResultEnum SetName(const std::wstring& name);
  // Loading a loaded resource (or unloading an unloaded one) is no error: it logs a
  // warning and returns QS_OK.
  QSResultEnum Load();
  QSResultEnum UnLoad();

  const std::wstring& GetName() const { return mName; }
  bool IsLoaded() const { return mLoaded; }

 protected:
  // For resources that are made with their data in place.
  explicit Resource(bool loaded) : mLoaded(loaded) {}

 private:
  std::wstring mName;
  bool mLoaded = false;
};

}  // namespace resource
