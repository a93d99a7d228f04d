#pragma once
// One prototype of the combat data (a tower, a unit, a projectile or a spell effect), read
// from a "unit" element of the sheet document. Fields carry the sheet's column names.

#include <memory>
#include <string>
#include <vector>

class TDSpriteSet;
namespace tinyxml2 {
class XMLElement;
}

// A tower's working bonus: zeroed every frame, then raised by boosts and upgrades.
struct TDUnitBoosts {
  float strength = 0.0f;
  float cooldown = 0.0f;  // subtracted from the prototype's cooldown
  float r = 0.0f;
};

// The plain values of a prototype; kept apart from the owned children so that a copy of
// every value is one assignment.
struct TDUnitProtoValues {
  int parent = 0;
  int type = 0;
  int id = 0;
  float strength = 0.0f;
  float cooldown = 0.0f;
  float health = 0.0f;
  float speed = 0.0f;
  float r = 0.0f;
  std::string special;
  std::string psd;
  bool blocktower = false;
  bool healer = false;
  bool commander = false;
  bool summon = false;
  bool carrier = false;
  bool straight = false;
  bool ice = false;
  bool stone = false;
  bool pierce = false;
  bool splash = false;
  bool firesplash = false;
  bool dot = false;
  bool aoe = false;
  bool hold = false;
  bool stun = false;
  bool towerBoost = false;
  bool air = false;  // only an "air" of exactly 1
  bool aimed = false;
  bool rotating = false;
  int ammoid = 0;
  int tierUpdates = 0;
  float tierK = 0.0f;
  float cost = 0.0f;
  float tierCost = 0.0f;
  int req = 0;
  int levelid = 0;
  int level = 0;
  float fps = 0.0f;
  float timeout = 0.0f;
  bool teleport = false;
  int goldIncome = 0;
  int stars = 0;
  int dropChance = 0;
  std::string onFire;
  std::string onAmmo;
  std::string onHit;
  std::string addons;
  std::vector<std::string> addonList;  // "addons" split on ',', items trimmed, empty ones skipped
  TDSpriteSet* spriteSet = nullptr;    // owned by TDResources; null for a prototype without art
};

class TDUnitProto : public TDUnitProtoValues {
 public:
  // Every value 0 or empty, no children.
  TDUnitProto() = default;
  // Reads one "unit" element; missing attributes give 0 or empty text. With `withChildren`
  // each child element becomes a child prototype (without children of its own), in order.
  // The sprite set is resolved here (TDResources::getSpriteSet).
  TDUnitProto(const tinyxml2::XMLElement& unit, bool withChildren);
  ~TDUnitProto();
  TDUnitProto(const TDUnitProto&) = delete;
  TDUnitProto& operator=(const TDUnitProto&) = delete;

  // A caller-owned copy of every value except dropChance and the addons text (0 and empty);
  // the copy has no children. The base of an upgraded prototype.
  std::unique_ptr<TDUnitProto> makeCopy() const;

  // The child whose levelid equals `level`, else the last child; null without children.
  const TDUnitProto* childByLevel(int level) const;

  // Zeroes a working bonus record.
  static void clearBoosts(TDUnitBoosts& boosts) { boosts = TDUnitBoosts{}; }

  std::vector<std::unique_ptr<TDUnitProto>> children;
};
