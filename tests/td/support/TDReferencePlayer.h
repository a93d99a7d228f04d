#pragma once
// A plain, level-blind player: it builds on the spots nearest the roads as its gold allows
// (buying a spot through its ring menu when the spot has a price) and upgrades its towers
// whenever it can pay. Darts (which hit flyers) and cannons (which hit crowds) take turns.
// Needs no test framework.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "Src/td/level/TDLink.h"
#include "Src/td/data/TDUnlocks.h"
#include "tests/td/support/TDMousePlayer.h"

namespace test {

class ReferencePlayer : public MousePlayer {
 public:
  static constexpr int kDart = 10000;
  static constexpr int kCannon = 20000;

  ReferencePlayer(int episode, int level, bool buildsTowers, TDPorts ports = {})
      : MousePlayer(episode, level, ports), mBuilds(buildsTowers) {}

  // Starts the level and plays it to its end or the frame limit; the state the level ended
  // in (a press of a menu's item may land on the result window once the level has ended
  // while the menu opened).
  int play(int frameLimit) {
    if (!start()) return map->state;
    orderSpots();
    map->speed = 2.0f;  // the game's fast speed: half the frames for the same play
    while (map->state == TDMap::kPlaying && frames < frameLimit) {
      if (mBuilds) act();
      step();
    }
    return mEnd;
  }

  void step() override {
    MousePlayer::step();
    if (mEnd == TDMap::kPlaying) mEnd = map->state;
  }

  int towersBuilt = 0;
  int upgradesBought = 0;
  int spellsCast = 0;

 private:
  // Spots in the order it builds on them; the level's file order breaks ties.
  void orderSpots() {
    std::vector<math::Vector2> road;
    for (const auto& link : map->links()) {
      for (int i = 0; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.0f, u = 1.0f - t;
        road.push_back({u * u * link->start.x + 2.0f * t * u * link->anchorX + t * t * link->end.x,
                        u * u * link->start.y + 2.0f * t * u * link->anchorY + t * t * link->end.y});
      }
    }
    // "Nearest the roads": the most road within a dart's reach, then the nearest road.
    std::vector<std::pair<float, int>> order;
    for (std::size_t i = 0; i < map->spots().size(); ++i) {
      const TDSpot& spot = *map->spots()[i];
      float nearest = std::numeric_limits<float>::max();
      int covered = 0;
      for (const auto& p : road) {
        const float d = std::hypot(p.x - spot.x, p.y - spot.y);
        nearest = std::min(nearest, d);
        covered += d < kReach ? 1 : 0;
      }
      order.emplace_back(nearest - 1000.0f * static_cast<float>(covered), static_cast<int>(i));
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    mOrder.clear();
    for (const auto& entry : order) mOrder.push_back(entry.second);
    mNext = 0;
  }

  bool spotFree(int spot) const {
    const TDSpotFrame* frame = spotFrame(spot);
    return frame && frame->active && !map->findTowerAt(frame->spot->x, frame->spot->y);
  }

  void act() {
    if (map->contextMenu) {
      // The release of the press on the unlock message's "ok" lands on the level and may open
      // the menu of a spot under the button; a menu of its own is closed by its press.
      if (map->contextMenu->state == TDContextMenu::kOpen) map->contextMenu->close();
      return;
    }
    // Every spell that is ready goes into a crowd.
    for (int spell = 0; spell < kSpells; ++spell) {
      if (castIntoCrowd(spell)) ++spellsCast;
    }

    // A few towers first; after that an upgrade, which adds more for its gold, whenever one
    // is to be had, and a new tower only once every tower is at its last level.
    if (!nextSpot()) {
      for (const auto& tower : map->towers) {
        if (!canUpgrade(*tower)) continue;
        if (upgrade(*tower)) ++upgradesBought;
        return;  // bought, or saving for it
      }
    }
    if (!nextSpot()) return;
    const int spot = mOrder[mNext];
    const int prototype = towersBuilt % 3 == 1 ? kCannon : kDart;
    if (map->scoreKeeper().gold < builtPrice(spot, prototype)) return;  // saving for it
    if (buildOn(spot, prototype)) ++towersBuilt;
    ++mNext;  // a build that failed is not tried again
  }

  // Passes over the spots it cannot use (taken, or priced in gems it does not have); false
  // when none is left.
  bool nextSpot() {
    while (mNext < mOrder.size()) {
      const int spot = mOrder[mNext];
      const TDSpotFrame* frame = spotFrame(spot);
      if (frame && spotFree(spot) && (frame->spot->bought || frame->spot->costGems <= map->scoreKeeper().gems)) {
        return true;
      }
      ++mNext;
    }
    return false;
  }

  // The tower's price as the build menu charges it, with the spot's.
  int builtPrice(int spot, int prototype) const {
    const TDUnitProto* proto = map->prototypes().find(prototype);
    const TDSpotFrame* frame = spotFrame(spot);
    if (!proto || !frame) return std::numeric_limits<int>::max();
    const auto upgraded =
        makeUpgradedProto(map->prototypes(), map->upgrades(), map->profile(), map->unlocks(), prototype);
    const float cost = upgraded ? upgraded->cost : proto->cost;
    return static_cast<int>(std::ceil(cost)) + (frame->spot->bought ? 0 : frame->spot->costGold);
  }

  // What the tower menu offers next: a tier while there are tiers to buy, else the first
  // unlocked child that follows the tower's level; null past the last level.
  const TDUnitProto* nextStep(const TDTower& tower) const {
    if (!tower.baseProto) return nullptr;
    if (tower.tier < tower.baseProto->tierUpdates) return tower.baseProto;
    for (const auto& child : tower.baseProto->children) {
      if (child->req == tower.levelid && map->unlocks().isUnlocked(child->id, map->profile())) return child.get();
    }
    return nullptr;
  }
  bool canUpgrade(const TDTower& tower) const { return nextStep(tower) != nullptr; }
  bool upgrade(TDTower& tower) {
    const TDUnitProto* step = nextStep(tower);
    if (!step) return false;
    return step == tower.baseProto ? tower.buyTier() : tower.upgrade(step->levelid);
  }

  static constexpr int kFirstTowers = 3;
  static constexpr int kSpells = 5;
  static constexpr float kReach = 140.0f;
  bool mBuilds;
  int mEnd = TDMap::kPlaying;
  std::vector<int> mOrder;
  std::size_t mNext = 0;
};

}  // namespace test
