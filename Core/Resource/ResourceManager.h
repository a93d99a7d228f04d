#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Singletone.h"
#include "Core/Resource/Resource.h"
#include "Core/Resource/ResourcePtr.h"

namespace resource {

// What the manager deletes at shut-down: one per resource type.
class Destroyer {
 public:
  virtual ~Destroyer() = default;
};

namespace detail {
// Logs a resource still registered when its registry goes.
void LogLeftOver(const std::wstring& name);
// Logs a name that the resource refused.
void LogRefusedName(const std::wstring& name);
}  // namespace detail

// The registry of one resource type: name -> {object, count}. Names are compared exactly.
template <class T>
class MapDestroyer final : public Destroyer {
 public:
  struct Entry {
    std::unique_ptr<T> object;
    std::unique_ptr<RefCounter> counter;
  };

  // Resources still registered are logged by name and neither unloaded nor deleted: the
  // handles that still point at them keep their count, which no longer reaches back here.
  ~MapDestroyer() override {
    for (auto& [name, entry] : entries) {
      detail::LogLeftOver(name);
      if (entry.counter->count > 0) {
        entry.counter->orphaned = true;
        entry.counter.release();  // shared with the remaining handles; the last one frees it
        entry.object.release();   // NOLINT: deliberately left alive, as the handles expect
      } else {
        entry.object.release();  // NOLINT: an object whose unload failed stays as it is
      }
    }
  }

  std::map<std::wstring, Entry> entries;
};

// Hands out named, shared, counted resources, one registry per type, each made on first
// use. Getting never loads.
class ResourceManager : public base::Singletone<ResourceManager> {
 public:
  ResourceManager() = default;
  // Deletes the registries in the order their types were first used.
  ~ResourceManager() override;

  // The log records resources left over at shut-down, so it must outlive the manager.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // The resource of that name, made (named, not loaded) when absent; an empty handle when
  // the new resource refuses its name.
  template <class T>
  static ResourcePtr Get(const std::wstring& name) {
    MapDestroyer<T>& registry = Instance()->Registry<T>();
    auto found = registry.entries.find(name);
    if (found != registry.entries.end()) {
      typename MapDestroyer<T>::Entry& entry = found->second;
      ++entry.counter->count;
      return ResourcePtr(entry.object.get(), entry.counter.get());
    }
    auto object = std::make_unique<T>();
    if (object->SetName(name) != QS_OK) {
      detail::LogRefusedName(name);
      return {};
    }
    auto& entry = registry.entries.try_emplace(name).first->second;
    entry.object = std::move(object);
    entry.counter = std::make_unique<RefCounter>();
    ++entry.counter->count;
    return ResourcePtr(entry.object.get(), entry.counter.get());
  }

  // Called from T::Destroy when the last handle goes: unloads (a failure is returned and
  // everything stays), deletes and unregisters the object. An object that is not in the
  // registry, or a call after the manager is gone, does nothing.
  template <class T>
  static QSResultEnum Release(T* object) {
    ResourceManager* manager = Existing();
    if (!manager || !object) return QS_OK;
    MapDestroyer<T>& registry = manager->Registry<T>();
    auto found = registry.entries.find(object->GetName());
    if (found == registry.entries.end() || found->second.object.get() != object) {
      // Renamed since it was registered: the object, not its name, identifies it.
      found = registry.entries.begin();
      while (found != registry.entries.end() && found->second.object.get() != object) ++found;
      if (found == registry.entries.end()) return QS_OK;
    }
    if (object->IsLoaded()) {
      const QSResultEnum result = object->UnLoad();
      if (result != QS_OK) return result;
    }
    // Unlinked before it is deleted: a destructor that releases other resources of this
    // type changes the registry safely.
    typename MapDestroyer<T>::Entry gone = std::move(found->second);
    registry.entries.erase(found);
    return QS_OK;
  }

  // Types with a registry, in the order of their first use.
  std::size_t RegistryCount() const { return mDestroyers.size(); }
  // Resources of type T registered now (0 without a manager or a registry of T).
  template <class T>
  static std::size_t Count() {
    const ResourceManager* manager = Existing();
    if (!manager) return 0;
    for (const Slot& slot : manager->mDestroyers) {
      if (slot.type == &kTypeKey<T>) return static_cast<const MapDestroyer<T>&>(*slot.destroyer).entries.size();
    }
    return 0;
  }

 private:
  struct Slot {
    const void* type;
    std::unique_ptr<Destroyer> destroyer;
  };
  template <class T>
  static inline const char kTypeKey = 0;  // its address stands for T

  template <class T>
  MapDestroyer<T>& Registry() {
    for (Slot& slot : mDestroyers) {
      if (slot.type == &kTypeKey<T>) return static_cast<MapDestroyer<T>&>(*slot.destroyer);
    }
    auto registry = std::make_unique<MapDestroyer<T>>();
    MapDestroyer<T>& result = *registry;
    mDestroyers.push_back({&kTypeKey<T>, std::move(registry)});
    return result;
  }

  std::vector<Slot> mDestroyers;  // a handful of types: a walk beats a map
};

}  // namespace resource
