/*
 * Builds the prototype store from a sheet document by appending the "units", "towers" and "ammo"
 * sections in that fixed order, recording where each section ends. It then builds an id index over
 * each top-level prototype and its direct children. Lookups go only through that index.
 */
#include "Src/td/data/TDPrototypes.h"

#include <tinyxml2.h>

#include "Core/Base/LogStatement.h"

TDPrototypes::TDPrototypes(const tinyxml2::XMLElement& data) { load(data); }

void TDPrototypes::append(const tinyxml2::XMLElement* section) {
  if (!section) return;
  for (const tinyxml2::XMLElement* unit = section->FirstChildElement(); unit; unit = unit->NextSiblingElement())
    mList.push_back(std::make_unique<TDUnitProto>(*unit, true));
}

void TDPrototypes::load(const tinyxml2::XMLElement& data) {
  // Clearing first keeps the old index and section bounds from mixing with the new list.
  clear();
  append(data.FirstChildElement("units"));
  // The bounds are taken after each append, so units(), towers() and ammo() are consecutive
  // ranges; a missing section gives an empty range.
  mUnitsEnd = mList.size();
  append(data.FirstChildElement("towers"));
  mTowersEnd = mList.size();
  append(data.FirstChildElement("ammo"));

  // The index holds what the walk of find meets first: a prototype, then its children.
  auto add = [this](const TDUnitProto& proto) {
    if (!mIndex.emplace(proto.id, &proto).second)
      QS_LOG(L"prototypes: id %d appears again; the first one is used\n") << proto.id;
  };
  mIndex.reserve(mList.size() * 2);
  for (const auto& proto : mList) {
    add(*proto);
    // Only direct children are indexed, so a child's id is reachable but a grandchild's is not.
    for (const auto& child : proto->children) add(*child);
  }
}

void TDPrototypes::clear() {
  mIndex.clear();
  mList.clear();
  mUnitsEnd = mTowersEnd = 0;
}

const TDUnitProto* TDPrototypes::find(int id) const {
  auto found = mIndex.find(id);
  return found == mIndex.end() ? nullptr : found->second;
}
