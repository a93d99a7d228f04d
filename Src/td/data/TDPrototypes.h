#pragma once
// The prototype store: every top-level prototype of the sheet document (units, then towers,
// then ammo, each in document order), each owning its children.

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "Src/td/data/TDUnitProto.h"

namespace tinyxml2 {
class XMLElement;
}

class TDPrototypes {
 public:
  using List = std::vector<std::unique_ptr<TDUnitProto>>;

  TDPrototypes() = default;
  // load(data).
  explicit TDPrototypes(const tinyxml2::XMLElement& data);
  TDPrototypes(const TDPrototypes&) = delete;
  TDPrototypes& operator=(const TDPrototypes&) = delete;

  // Replaces the store with the prototypes of a "data" element (its sections "units",
  // "towers", "ammo"). Ids met again later in find order are logged; find keeps the first.
  void load(const tinyxml2::XMLElement& data);
  // Deletes every prototype; pointers handed out before are dangling afterwards.
  void clear();

  // Top-level prototypes in order, each checked before its own children; the first whose
  // id matches, or null. Grandchildren are never searched. Constant time.
  const TDUnitProto* find(int id) const;

  // Every top-level prototype in store order, and the three sections of that list.
  const List& all() const { return mList; }
  std::span<const std::unique_ptr<TDUnitProto>> units() const { return section(0, mUnitsEnd); }
  std::span<const std::unique_ptr<TDUnitProto>> towers() const { return section(mUnitsEnd, mTowersEnd); }
  std::span<const std::unique_ptr<TDUnitProto>> ammo() const { return section(mTowersEnd, mList.size()); }

 private:
  std::span<const std::unique_ptr<TDUnitProto>> section(std::size_t begin, std::size_t end) const {
    return std::span<const std::unique_ptr<TDUnitProto>>(mList).subspan(begin, end - begin);
  }
  void append(const tinyxml2::XMLElement* section);

  List mList;
  std::size_t mUnitsEnd = 0;
  std::size_t mTowersEnd = 0;
  std::unordered_map<int, const TDUnitProto*> mIndex;  // id -> first match of the walk
};
