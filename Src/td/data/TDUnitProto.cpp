/*
 * Builds one prototype from an XML element by reading each attribute through the TDXml readers,
 * then optionally one level of child prototypes, then its sprite set. Children are built with
 * withChildren false, so the tree is at most two levels deep. makeCopy gives the value-only base
 * that upgrades are applied to, and childByLevel picks a child by its levelid.
 */
#include "Src/td/data/TDUnitProto.h"

#include <tinyxml2.h>

#include "Core/Base/Tokenizer.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/data/TDXml.h"

TDUnitProto::TDUnitProto(const tinyxml2::XMLElement& e, bool withChildren) {
  parent = xmlInt(e, "parent");
  type = xmlInt(e, "type");
  id = xmlInt(e, "id");
  strength = xmlFloat(e, "strength");
  cooldown = xmlFloat(e, "cooldown");
  health = xmlFloat(e, "health");
  speed = xmlFloat(e, "speed");
  r = xmlFloat(e, "r");
  special = xmlText(e, "special");
  psd = xmlText(e, "psd");
  blocktower = xmlBool(e, "blocktower");
  healer = xmlBool(e, "healer");
  commander = xmlBool(e, "commander");
  summon = xmlBool(e, "summon");
  carrier = xmlBool(e, "carrier");
  straight = xmlBool(e, "straight");
  ice = xmlBool(e, "ice");
  stone = xmlBool(e, "stone");
  pierce = xmlBool(e, "pierce");
  splash = xmlBool(e, "splash");
  firesplash = xmlBool(e, "firesplash");
  dot = xmlBool(e, "dot");
  aoe = xmlBool(e, "aoe");
  hold = xmlBool(e, "hold");
  stun = xmlBool(e, "stun");
  towerBoost = xmlBool(e, "towerBoost");
  // Read as an integer, not through xmlBool, so "true" or 2 leave it false while every other flag
  // would accept them.
  air = xmlInt(e, "air") == 1;
  aimed = xmlBool(e, "aimed");
  rotating = xmlBool(e, "rotating");
  ammoid = xmlInt(e, "ammoid");
  tierUpdates = xmlInt(e, "tierUpdates");
  tierK = xmlFloat(e, "tierK");
  cost = xmlFloat(e, "cost");
  tierCost = xmlFloat(e, "tierCost");
  req = xmlInt(e, "req");
  levelid = xmlInt(e, "levelid");
  level = xmlInt(e, "level");
  fps = xmlFloat(e, "fps");
  timeout = xmlFloat(e, "timeout");
  teleport = xmlBool(e, "teleport");
  goldIncome = xmlInt(e, "goldIncome");
  stars = xmlInt(e, "stars");
  dropChance = xmlInt(e, "dropChance");
  onFire = xmlText(e, "onFire");
  onAmmo = xmlText(e, "onAmmo");
  onHit = xmlText(e, "onHit");
  addons = xmlText(e, "addons");
  // The list is derived here once; makeCopy clears the addons text but copies addonList, so a copy
  // keeps its parsed items.
  base::Tokenizer items(addons, ',', true);
  for (std::string item; items.Next(&item);) addonList.push_back(item);

  if (withChildren)
    for (const tinyxml2::XMLElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement())
      children.push_back(std::make_unique<TDUnitProto>(*child, false));

  // Resolved from this element after the children; each child resolves its own set in its own
  // constructor.
  spriteSet = TDResources::Instance()->getSpriteSet(e);
}

TDUnitProto::~TDUnitProto() = default;

std::unique_ptr<TDUnitProto> TDUnitProto::makeCopy() const {
  auto copy = std::make_unique<TDUnitProto>();
  // Assigning through the base reference copies only the TDUnitProtoValues members, so the
  // non-copyable children vector stays empty and spriteSet points at the same resource.
  static_cast<TDUnitProtoValues&>(*copy) = *this;
  copy->dropChance = 0;
  copy->addons.clear();
  return copy;
}

const TDUnitProto* TDUnitProto::childByLevel(int wanted) const {
  for (const auto& child : children)
    if (child->levelid == wanted) return child.get();
  // Falls back to the last child in list order, not the highest levelid: children with levelids 3
  // then 1 and wanted 5 give the levelid 1 child. With duplicate levelids the first match wins.
  return children.empty() ? nullptr : children.back().get();
}
