/*
 * Builds a unit or tower prototype from an XML element's attributes and looks up its sprite set
 * from the same element. When asked, the element's child elements become further prototypes, each
 * read without children of its own, so nesting stops one level down. makeCopy gives a value copy
 * for per-use changes, and childByLevel picks one of the children by its levelid.
 */
#include "Src/td/TDUnitProto.h"

#include <tinyxml2.h>

#include "Core/Base/Tokenizer.h"
#include "Src/td/TDResources.h"

namespace {

// A missing attribute gives an empty string, 0 or 0.0f, so every field gets a value whatever the
// element leaves out.
std::string Text(const tinyxml2::XMLElement& e, const char* name) {
  const char* value = e.Attribute(name);
  return value ? value : std::string();
}
int Int(const tinyxml2::XMLElement& e, const char* name) {
  const char* value = e.Attribute(name);
  return value ? base::ParseInt(value) : 0;
}
float Float(const tinyxml2::XMLElement& e, const char* name) {
  const char* value = e.Attribute(name);
  return value ? base::ParseFloat(value) : 0.0f;
}
// A non-zero integer or "true".
bool Bool(const tinyxml2::XMLElement& e, const char* name) {
  const char* value = e.Attribute(name);
  if (!value) return false;
  std::string text(value);
  // Trimmed first, so " true " counts too; any other text is true only when ParseInt makes a
  // non-zero integer of it.
  base::Trim(text);
  if (text == "true") return true;
  return base::ParseInt(text) != 0;
}

}  // namespace

TDUnitProto::TDUnitProto(const tinyxml2::XMLElement& e, bool withChildren) {
  parent = Int(e, "parent");
  type = Int(e, "type");
  id = Int(e, "id");
  strength = Float(e, "strength");
  cooldown = Float(e, "cooldown");
  health = Float(e, "health");
  speed = Float(e, "speed");
  r = Float(e, "r");
  special = Text(e, "special");
  psd = Text(e, "psd");
  blocktower = Bool(e, "blocktower");
  healer = Bool(e, "healer");
  commander = Bool(e, "commander");
  summon = Bool(e, "summon");
  carrier = Bool(e, "carrier");
  straight = Bool(e, "straight");
  ice = Bool(e, "ice");
  stone = Bool(e, "stone");
  pierce = Bool(e, "pierce");
  splash = Bool(e, "splash");
  firesplash = Bool(e, "firesplash");
  dot = Bool(e, "dot");
  aoe = Bool(e, "aoe");
  hold = Bool(e, "hold");
  stun = Bool(e, "stun");
  towerBoost = Bool(e, "towerBoost");
  // Unlike the flags read by Bool, air is true only for the integer 1, so "true" leaves it false.
  air = Int(e, "air") == 1;
  aimed = Bool(e, "aimed");
  rotating = Bool(e, "rotating");
  ammoid = Int(e, "ammoid");
  tierUpdates = Int(e, "tierUpdates");
  tierK = Float(e, "tierK");
  cost = Float(e, "cost");
  tierCost = Float(e, "tierCost");
  req = Int(e, "req");
  levelid = Int(e, "levelid");
  level = Int(e, "level");
  fps = Float(e, "fps");
  timeout = Float(e, "timeout");
  teleport = Bool(e, "teleport");
  goldIncome = Int(e, "goldIncome");
  stars = Int(e, "stars");
  dropChance = Int(e, "dropChance");
  onFire = Text(e, "onFire");
  onAmmo = Text(e, "onAmmo");
  onHit = Text(e, "onHit");
  addons = Text(e, "addons");
  // The raw text stays in addons, and its comma-separated items also go into addonList.
  base::Tokenizer items(addons, ',', true);
  for (std::string item; items.Next(&item);) addonList.push_back(item);

  // Children are built with withChildren false, so a child's own child elements are ignored.
  if (withChildren)
    for (const tinyxml2::XMLElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement())
      children.push_back(std::make_unique<TDUnitProto>(*child, false));

  spriteSet = TDResources::Instance()->getSpriteSet(e);
}

TDUnitProto::~TDUnitProto() = default;

std::unique_ptr<TDUnitProto> TDUnitProto::makeCopy() const {
  auto copy = std::make_unique<TDUnitProto>();
  // Only the TDUnitProtoValues base is assigned; anything TDUnitProto adds beyond it keeps the
  // copy's defaults.
  static_cast<TDUnitProtoValues&>(*copy) = *this;
  copy->dropChance = 0;
  copy->addons.clear();
  return copy;
}

const TDUnitProto* TDUnitProto::childByLevel(int wanted) const {
  for (const auto& child : children)
    if (child->levelid == wanted) return child.get();
  // With no child of that levelid the last child stands in, and with no children at all the result
  // is null. Children with levelids 1, 2 and 3 asked for 5 give the child with levelid 3.
  return children.empty() ? nullptr : children.back().get();
}
