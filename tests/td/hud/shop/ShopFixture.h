#pragma once
// The shop over the sample content: a HUD and controller with a recording tutorial, the
// board's layer tree, and helpers that swap in an upgrade table and open the shop.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/UserDataFileContainer.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/hud/shop/HUDShopWindow.h"
#include "tests/td/hud/ScreenFixture.h"

namespace test {

// Records the events; `onEvent` hooks run as each one arrives.
struct ShopTutorial : RecordingTutorial {
  void onEvent(const std::string& event) override {
    RecordingTutorial::onEvent(event);
    if (hook) hook(event);
  }
  std::function<void(const std::string&)> hook;
};

// An upgrade table: per upgrade (section, available, step prices); ids count from 101, so
// the profile holds no record of them until the test writes one.
inline constexpr int kFirstTestId = 101;

struct TableUpgrade {
  int section = 0;
  bool available = true;
  std::vector<int> prices;
};

inline std::string UpgradeTableXml(const std::vector<TableUpgrade>& upgrades) {
  std::string xml = "<upgrades>";
  int id = kFirstTestId;
  for (const TableUpgrade& u : upgrades) {
    // -1 is always there; a prototype id nobody unlocks never is.
    const char* target = u.available ? "-1" : "987654";
    xml += "<upgrade id=\"" + std::to_string(id++) + "\" section=\"" + std::to_string(u.section) +
           "\" icon=\"up_dart_strength\"><unlock episode=\"0\" level=\"0\"/><targets><target id=\"" + target +
           "\"/></targets><steps>";
    for (int price : u.prices) {
      xml += "<step cost_g=\"0\" cost_r=\"" + std::to_string(price) +
             "\"><attributes><param name=\"maxHP\" value=\"1\"/></attributes></step>";
    }
    xml += "</steps></upgrade>";
  }
  return xml + "</upgrades>";
}

class ShopTest : public SampleScreenTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnterWorld());
    Make(nullptr);
  }

  void Make(render::Render* render) {
    if (render) board.loadFonts(render);
    board.rootLayer = &root;
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    ports.sounds = &sounds;
    ports.tutorial = &tutorial;
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
  }

  void UseTable(const std::vector<TableUpgrade>& upgrades) {
    map->upgrades() = TDUpgrades::fromText(UpgradeTableXml(upgrades), L"shop test");
    // The profile's list of the sample's upgrades exists from here on.
    map->profile().getUpgradeLevel(0);
  }

  // The shop as the controller opens it, joined to the stack.
  HUDShopWindow& Open(int returnButton = 0, int gems = 100) {
    map->profile().setGems(gems);
    map->scoreKeeper().gems = gems;
    map->showShop(returnButton);
    Settle();
    auto* shop = dynamic_cast<HUDShopWindow*>(hud->topWindow());
    EXPECT_NE(shop, nullptr);
    return *shop;
  }

  // A layout entry of "td/shop" (design place and size).
  static math::Rect Entry(const std::wstring& name) {
    auto layout = file::FileManager::Instance()->OpenImageContainer(L"td/shop");
    const base::ImageInfo* info = layout ? layout->FindImage(name) : nullptr;
    EXPECT_NE(info, nullptr) << base::ToNarrow(name, base::EncodingUtf8);
    return info ? info->rect : math::Rect{};
  }

  static const HUDShopItemPlate* PlateOf(const HUDShopWindow& shop, int id) {
    for (const auto& plate : shop.plates()) {
      if (plate->upgradeId() == id) return plate.get();
    }
    return nullptr;
  }

  // The middle of the k-th plate's buy button as drawn with the list at the top.
  static std::pair<int, int> BuyCentre(int k) {
    const math::Rect buy = Entry(L"item_plate/buy_ac");
    return {buy.x + buy.width / 2, buy.y + buy.height / 2 + 99 * k};
  }

  static std::pair<int, int> Centre(const math::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  std::filesystem::path ProfilesFile() const {
    return std::filesystem::path(
        base::ToNarrow(file::UserDataFileContainer::Instance()->GetRootPath(), base::EncodingUtf8) + "profiles.xml");
  }

  int Events(const std::string& name) const {
    int n = 0;
    for (const std::string& e : tutorial.events) n += e == name;
    return n;
  }

  layer::Layer root;  // the board's tree
  ShopTutorial tutorial;
};

}  // namespace test
