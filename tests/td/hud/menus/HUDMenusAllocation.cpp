// A frame of the menus in a steady state allocates nothing: the controller's update with the
// main menu, the players' list and the name input open, and the pointer moving over them. It
// counts every allocation of the program, so it runs in the allocation suite.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDBoard.h"
#include "tests/td/support/TDLevelFixture.h"

namespace {

// A layer folder of pictures sized by their entries.
std::string Folder(const std::string& layers) { return "<Layers>\n" + layers + "</Layers>\n"; }
std::string Layer(const std::string& name, int x, int y, int w, int h, int index) {
  return "  <Layer name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" opacity=\"255\" ind=\"" +
         std::to_string(index) + "\"/>\n";
}

class HUDMenusAllocationTest : public test::TDLevelTest {};

TEST_F(HUDMenusAllocationTest, ASteadyMenuFrameAllocatesNothing) {
  const std::string buttons = Layer("button/b1_normal", 0, 0, 100, 40, 0) + Layer("button/b1_over", 0, 0, 100, 40, 1);
  Put("td/main_menu/layers.xml", Folder(Layer("background", 0, 0, 1024, 768, 2) + buttons +
                                        Layer("button/b1_play/pos", 400, 300, 100, 40, 3) +
                                        Layer("text/greet", 40, 730, 600, 30, 4)));
  Put("td/data/profiles/layers.xml", Folder(buttons + Layer("button/b1_back/pos", 400, 600, 100, 40, 2) +
                                            Layer("button/b1_p1/pos", 300, 200, 400, 50, 3) +
                                            Layer("text/profile1", 300, 200, 400, 50, 4)));
  Put("td/data/mm/layers.xml", Folder(Layer("input", 200, 340, 600, 56, 0) + buttons +
                                      Layer("button/b1_cancel/pos", 500, 460, 100, 40, 2) +
                                      Layer("button/b1_ok/pos", 300, 460, 100, 40, 3)));
  HUDBoard board;
  auto hud = std::make_unique<HUD>(board);
  TDPorts ports;
  ports.hud = hud.get();
  auto map = std::make_unique<TDMap>(ports);
  hud->bind(*map);
  map->profile().createProfile(L"Ann");
  map->showMainMenu();
  map->update(1.0f / 60.0f);
  hud->popWindow();
  map->showProfiles();
  map->update(1.0f / 60.0f);
  map->state = TDMap::kRenameProfile;
  hud->showNameInput();
  map->update(1.0f / 60.0f);
  ASSERT_EQ(hud->activeWindows().size(), 2u);

  auto frame = [&](int i) {
    map->update(1.0f / 60.0f);
    map->onMouseMove(300 + i % 200, 200 + i % 300);
  };
  for (int i = 0; i < 10; ++i) frame(i);  // warm
  const std::uint64_t before = bench::AllocationCount();
  for (int i = 0; i < 120; ++i) frame(i);
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
  map.reset();
  hud.reset();
}

}  // namespace
