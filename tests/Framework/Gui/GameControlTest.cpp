/*
 * Tests GameControl and GameControlHelper against a folder "ctl" whose layers.xml and PNGs are
 * written in SetUp, all drawn through one recording render. GameControl takes a part count, loads
 * each part by layer name, keeps the bounding rectangle of what it loaded, and attaches the parts
 * as children only when CenterParts runs. The helper instead creates image layers straight under a
 * given parent with a hit mode, and removes them from that parent when it is destroyed.
 */
#include "Framework/Gui/GameControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/File/ImageContainer.h"
#include "Framework/Layer/HitTest.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Widget/TrapHitTestListener.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"
#include "tests/support/TestGame.h"

namespace {

using gui::GameControl;

// Builds an all-white opaque PNG of w x h; each call's size matches its layer's width and height
// in layers.xml.
std::string Png(std::uint32_t w, std::uint32_t h) { return test::PngFile(std::vector<std::uint32_t>(w * h, 0xFFFFFFFFu), w, h); }

class GameControlTest : public test::LayeredImageTest {
 protected:
  // The base fixture's SetUp must run first so that Put has somewhere to write, and the render
  // must be initialised before any control loads images through it.
  void SetUp() override {
    LayeredImageTest::SetUp();
    test::SetGameFactory(nullptr);  // engine tests run without a game
    ASSERT_EQ(render.Init(), QS_OK);
    // The example control: parts at (10, 20, 30, 40) and (50, 20, 10, 10).
    Put("ctl/layers.xml",
        "<Layers><Layer name=\"body\" x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>"
        "<Layer name=\"knob\" x=\"50\" y=\"20\" width=\"10\" height=\"10\"/>"
        "<Layer name=\"odd\" x=\"3\" y=\"4\" width=\"5\" height=\"5\"/></Layers>");
    Put("ctl/body.png", Png(30, 40));
    Put("ctl/knob.png", Png(10, 10));
    Put("ctl/odd.png", Png(5, 5));
  }
  // Truncates each coordinate to an int, so the expected strings compare whole numbers only.
  static std::string Pos(const layer::Layer* layer) {
    const math::Vector3& p = layer->GetPosition();
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "," +
           std::to_string(static_cast<int>(p.z));
  }

  test::RecordingRender render;
};

TEST_F(GameControlTest, PartsAreCentredOnTheControlAtAWholePixel) {
  struct Case {
    const char* what;
    std::vector<std::wstring> parts;
    std::vector<float> rect;
    std::string control;
    std::vector<std::string> placed;
  };
  // Body (10, 20, 30, 40) and knob (50, 20, 10, 10) span x 10..60 and y 20..60, so the rectangle
  // is (10, 20, 50, 40) with centre (35, 40); the body then sits at 10 - 35, 20 - 40 = (-25, -20)
  // and the knob at (15, -20); the odd part gives (3 - 5, 4 - 6) = (-2, -2).
  const Case cases[] = {
      {"the two-part example", {L"body", L"knob"}, {10, 20, 50, 40}, "35,40,0", {"-25,-20,0", "15,-20,0"}},
      // An empty name is skipped and leaves the rectangle alone.
      {"an empty part", {L"body", L"", L"knob"}, {10, 20, 50, 40}, "35,40,0", {"-25,-20,0", "", "15,-20,0"}},
      // The centre (5.5, 6.5) goes down to whole pixels.
      {"an odd size", {L"odd"}, {3, 4, 5, 5}, "5,6,0", {"-2,-2,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameControl control;
    control.SetRender(&render);
    ASSERT_EQ(control.OpenFolder(L"ctl", nullptr, nullptr, nullptr), QS_OK);
    // The count must be set before LoadPart, since indices at or past it fail.
    control.SetPartCount(c.parts.size());
    for (std::size_t i = 0; i < c.parts.size(); ++i) ASSERT_EQ(control.LoadPart(i, c.parts[i]), QS_OK);
    ASSERT_TRUE(control.HasRect());
    EXPECT_EQ(std::vector<float>(control.GetRect(), control.GetRect() + 4), c.rect);
    control.CenterParts();
    EXPECT_EQ(Pos(&control), c.control);
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      const layer::ImageLayer* part = control.GetPart(i);
      // An empty expected placement marks the empty-named slot, which must hold no layer.
      if (c.placed[i].empty()) {
        EXPECT_EQ(part, nullptr);
        continue;
      }
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(part->GetParent(), &control);
      EXPECT_EQ(Pos(part), c.placed[i]);
    }
  }
}

TEST_F(GameControlTest, LoadPartChecksItsIndexAndReplacesAPart) {
  GameControl control;
  control.SetRender(&render);
  ASSERT_EQ(control.OpenFolder(L"ctl", nullptr, nullptr, nullptr), QS_OK);
  control.SetPartCount(1);
  EXPECT_EQ(control.LoadPart(1, L"body"), QS_FAIL);  // past the parts
  // A layer name absent from layers.xml fails, is reported in the log and adds nothing to the
  // rectangle.
  EXPECT_EQ(control.LoadPart(0, L"missing"), QS_FAIL);
  EXPECT_TRUE(Logged("missing"));
  EXPECT_FALSE(control.HasRect());
  ASSERT_EQ(control.LoadPart(0, L"body"), QS_OK);
  control.CenterParts();
  // A second load of the part deletes the first (it leaves the control's children).
  ASSERT_EQ(control.LoadPart(0, L"knob"), QS_OK);
  EXPECT_TRUE(control.GetChildren().empty());
  // CenterParts is what attaches the current part, so the replaced one leaves exactly one child.
  control.CenterParts();
  EXPECT_EQ(control.GetChildren().size(), 1u);
  // Opening a folder that was never written fails.
  EXPECT_EQ(control.OpenFolder(L"none", nullptr, nullptr, nullptr), QS_FAIL);
}

TEST_F(GameControlTest, HitModesAndPlacementOfCreatedLayers) {
  layer::Layer parent;
  parent.SetPosition(10, 20);
  layer::HitTestListener listener;
  {
    gui::GameControlHelper helper;
    helper.SetRender(&render);
    ASSERT_EQ(helper.OpenFolder(L"ctl", nullptr, &listener, &parent), QS_OK);
    layer::ImageLayer* heard = nullptr;
    layer::ImageLayer* ignored = nullptr;
    layer::ImageLayer* trapped = nullptr;
    ASSERT_EQ(helper.CreateImageLayer(L"body", gui::HitListener, nullptr, &heard), QS_OK);
    ASSERT_EQ(helper.CreateImageLayer(L"knob", gui::HitIgnored, nullptr, &ignored), QS_OK);
    ASSERT_EQ(helper.CreateImageLayerAtBottom(L"odd", gui::HitTrap, nullptr, &trapped), QS_OK);
    EXPECT_EQ(helper.CreateImageLayer(L"missing", gui::HitListener), QS_FAIL);
    // Placed relative to the parent layer; the bottom one below the others.
    EXPECT_EQ(Pos(heard), "0,0,0");
    // The helper subtracts the parent's (10, 20): the body's (10, 20) becomes (0, 0) and the
    // knob's (50, 20) becomes (40, 0).
    EXPECT_EQ(Pos(ignored), "40,0,0");
    ASSERT_EQ(parent.GetChildren().size(), 3u);
    EXPECT_EQ(parent.GetChildren()[0], trapped);
    EXPECT_EQ(heard->GetListener(), &listener);
    EXPECT_TRUE(heard->IsHitEnabled());
    EXPECT_FALSE(ignored->IsHitEnabled());  // still drawn: visible
    EXPECT_TRUE(ignored->IsVisible());
    EXPECT_EQ(trapped->GetListener(), helper.GetTrapListener());
    // The failed "missing" load does not count, leaving the three layers that were created.
    EXPECT_EQ(helper.GetCreatedLayers().size(), 3u);
  }
  // The helper took its layers with it.
  EXPECT_TRUE(parent.GetChildren().empty());
}

}  // namespace
