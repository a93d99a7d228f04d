// The display fitting over a table of back buffers and work areas: bars, visible part,
// coordinate mapping, drawing path and projections, each checked by carrying design points
// to back-buffer pixels through the chosen projections and back through the coordinate
// mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Base/SingletoneRegistry.h"
#include "Framework/App/DisplayFitting.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "tests/support/RecordingRender.h"

namespace {

using math::RectF;
using math::Vector2;

// One row of the fitting table, read against a 1024 x 768 design: the monitor, the requested mode
// and whether bars are allowed, followed by every value FitDisplay is expected to produce for
// them.
struct Case {
  std::string name;
  app::MonitorInfo monitor;
  bool windowed;
  bool barsAllowed;
  // Expected.
  bool gotWindowed;
  // Set when a windowed request cannot fit the work area and the fitting falls back to fullscreen,
  // as in the 1366 x 728 work-area row.
  bool cannotWindow;
  std::int32_t window[4];  // x, y, width, height
  std::uint32_t backBuffer[2];
  bool barsOn;
  bool sideBars;
  // Offscreen rows give the bars in back-buffer pixels, for example 240-wide columns of a 1920 x
  // 1080 buffer. Direct rows give them in design units, for example {-171, 0, 171, 768} beside the
  // 1024-wide design.
  RectF bars[2];  // as stored
  float visibleWidth;
  Vector2 scale;
  Vector2 offset;
  // When set, frames are drawn into a visibleWidth x 768 target that is then blitted. A target
  // pixel q lands at (q - target centre) * blitScale + blitCenter; in the 5:4 row, (0, 0) lands at
  // (-512 * 1.25 + 640, -384 * 1.25 + 512) = (0, 32).
  bool offscreen;
  Vector2 blitScale;
  Vector2 blitCenter;
  // Back-buffer pixels where the visible part's top-left and bottom-right corners land.
  Vector2 topLeft;
  Vector2 bottomRight;
};

// A primary monitor at the origin whose work area is the whole screen. The fields run x, y, width
// and height, then the same four for the work area, then the primary flag.
app::MonitorInfo Screen(std::int32_t w, std::int32_t h) { return {0, 0, w, h, 0, 0, w, h, true}; }

// r1440 and r1080 are the design-per-pixel ratios of a 1440 x 1080 picture between two 240-pixel
// bars in 1920 x 1080. In the windowed rows, the window is centred on the work area: (1280 - 1024)
// / 2 + 1920 = 2048 and (984 - 768) / 2 + 40 = 148. A work area shorter than 768 rows forces
// fullscreen instead.
const std::vector<Case>& Cases() {
  const float r1440 = 1024.0f / 1440.0f, r1080 = 768.0f / 1080.0f;
  static const std::vector<Case> cases = {
      {"same aspect, design size", Screen(1024, 768), false, true, false, false, {0, 0, 1024, 768}, {1024, 768},
       false, false, {}, 1024, {1, 1}, {0, 0}, false, {1, 1}, {0, 0}, {0, 0}, {1024, 768}},
      {"same aspect, smaller", Screen(800, 600), false, true, false, false, {0, 0, 800, 600}, {800, 600}, false,
       false, {}, 1024, {1.28f, 1.28f}, {0, 0}, false, {1, 1}, {0, 0}, {0, 0}, {800, 600}},
      {"same aspect, taller than the design", Screen(1600, 1200), false, true, false, false, {0, 0, 1600, 1200},
       {1600, 1200}, false, false, {}, 1024, {0.64f, 0.64f}, {0, 0}, true, {1.5625f, 1.5625f}, {800, 600},
       {0, 0}, {1600, 1200}},
      {"letterbox, 5:4", Screen(1280, 1024), false, true, false, false, {0, 0, 1280, 1024}, {1280, 1024}, true,
       false, {{0, 0, 1280, 32}, {0, 992, 1280, 32}}, 1024, {0.8f, 0.8f}, {0, -32}, true, {1.25f, 1.25f},
       {640, 512}, {0, 32}, {1280, 992}},
      {"letterbox by one row: direct", Screen(1024, 769), false, true, false, false, {0, 0, 1024, 769}, {1024, 769},
       true, false, {{0, -0.5f, 1024, 0.5f}, {0, 768, 1024, 0.5f}}, 1024, {1, 1}, {0, -0.5f}, false, {1, 1},
       {0, 0}, {0, 0.5f}, {1024, 768.5f}},
      {"one row short: narrow side bars", Screen(1024, 767), false, true, false, false, {0, 0, 1024, 767},
       {1024, 767}, true, true,
       {{-1024.0f / 1022.0f, 0, 1024.0f / 1022.0f, 768}, {1024, 0, 1024.0f / 1022.0f, 768}}, 1024,
       {1024.0f / 1022.0f, 768.0f / 767.0f}, {-1, 0}, false, {1, 1}, {0, 0}, {1, 0}, {1023, 767}},
      {"16:9 with side bars", Screen(1920, 1080), false, true, false, false, {0, 0, 1920, 1080}, {1920, 1080},
       true, true, {{0, 0, 240, 1080}, {1680, 0, 240, 1080}}, 1024, {r1440, r1080}, {-240, 0}, true,
       {1440.0f / 1024.0f, 1080.0f / 768.0f}, {960, 540}, {240, 0}, {1680, 1080}},
      {"wide at design height: direct", Screen(1366, 768), false, true, false, false, {0, 0, 1366, 768},
       {1366, 768}, true, true, {{-171, 0, 171, 768}, {1024, 0, 171, 768}}, 1024, {1, 1}, {-171, 0}, false,
       {1, 1}, {0, 0}, {171, 0}, {1195, 768}},
      {"16:9, bars disallowed: stretched", Screen(1920, 1080), false, false, false, false, {0, 0, 1920, 1080},
       {1920, 1080}, false, false, {}, 1024, {1024.0f / 1920.0f, r1080}, {0, 0}, true,
       {1920.0f / 1024.0f, 1080.0f / 768.0f}, {960, 540}, {0, 0}, {1920, 1080}},
      {"wide at design height, bars disallowed", Screen(1366, 768), false, false, false, false, {0, 0, 1366, 768},
       {1366, 768}, false, false, {}, 1024, {1024.0f / 1366.0f, 1}, {0, 0}, false, {1, 1}, {0, 0}, {0, 0},
       {1366, 768}},
      {"windowed, centred on the work area", {1920, 0, 1280, 1024, 1920, 40, 1280, 984, false}, true, true, true,
       false, {2048, 148, 1024, 768}, {1024, 768}, false, false, {}, 1024, {1, 1}, {0, 0}, false, {1, 1}, {0, 0},
       {0, 0}, {1024, 768}},
      {"windowed, wider than the work area is still placed", {0, 0, 800, 900, 0, 0, 800, 900, true}, true, true,
       true, false, {-112, 66, 1024, 768}, {1024, 768}, false, false, {}, 1024, {1, 1}, {0, 0}, false, {1, 1},
       {0, 0}, {0, 0}, {1024, 768}},
      {"windowed, taller than the work area: fullscreen", {0, 0, 1366, 768, 0, 0, 1366, 728, true}, true, true,
       false, true, {0, 0, 1366, 768}, {1366, 768}, true, true, {{-171, 0, 171, 768}, {1024, 0, 171, 768}}, 1024,
       {1, 1}, {-171, 0}, false, {1, 1}, {0, 0}, {171, 0}, {1195, 768}},
      {"monitor without size: the design size", {100, 50, 0, 0, 0, 0, 0, 0, true}, false, true, false, false,
       {100, 50, 1024, 768}, {1024, 768}, false, false, {}, 1024, {1, 1}, {0, 0}, false, {1, 1}, {0, 0}, {0, 0},
       {1024, 768}},
      {"work area without size, windowed: the design size", {0, 0, 1920, 1080, 0, 0, 1920, 0, true}, true, true,
       true, false, {0, 0, 1024, 768}, {1024, 768}, false, false, {}, 1024, {1, 1}, {0, 0}, false, {1, 1}, {0, 0},
       {0, 0}, {1024, 768}},
  };
  return cases;
}

// Vectors get a 1e-4 tolerance; rectangles below get 1e-3, which leaves room for bar sizes such as
// 1024 / 1022.
void ExpectNear(Vector2 got, Vector2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

void ExpectRect(const RectF& got, const RectF& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// Clip space to pixels of a w x h surface.
Vector2 ToPixels(const math::Vector3& clip, float w, float h) {
  // Clip x from -1 to 1 becomes 0 to w; clip y is flipped because +1 is the top row. For example,
  // clip (-1, 1) becomes pixel (0, 0).
  return {(clip.x + 1.0f) * 0.5f * w, (1.0f - clip.y) * 0.5f * h};
}

class DisplayFittingTest : public ::testing::Test {
 protected:
  // Removes the registry's singletons after every test, so nothing created during one test carries
  // over to the next.
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }
  test::RecordingRender render;  // BuildProjection only
};

TEST_F(DisplayFittingTest, TableOfBackBuffersAndWorkAreas) {
  // Every row starts from this 1024 x 768 layout; only barsAllowed changes from row to row.
  const framework::DisplayLayout design{1024, 768, 1024, true};
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    framework::DisplayLayout layout = design;
    layout.barsAllowed = c.barsAllowed;
    framework::DisplayParams params;
    framework::DisplayFit fit;
    ASSERT_EQ(framework::FitDisplay(layout, c.monitor, c.windowed, nullptr, render, params, fit), QS_OK);

    EXPECT_EQ(params.render.windowed, c.gotWindowed);
    EXPECT_EQ(params.cannotWindow, c.cannotWindow);
    EXPECT_EQ(params.windowX, c.window[0]);
    EXPECT_EQ(params.windowY, c.window[1]);
    EXPECT_EQ(params.windowWidth, c.window[2]);
    EXPECT_EQ(params.windowHeight, c.window[3]);
    EXPECT_EQ(params.render.width, c.backBuffer[0]);
    EXPECT_EQ(params.render.height, c.backBuffer[1]);
    EXPECT_EQ(fit.barsOn, c.barsOn);
    EXPECT_EQ(fit.sideBars, c.sideBars);
    if (c.barsOn) {
      ExpectRect(fit.bars[0], c.bars[0], "first bar");
      ExpectRect(fit.bars[1], c.bars[1], "second bar");
    }
    // Checked for every row, whether or not bars are on.
    ExpectRect(fit.visibleRect, {(1024 - c.visibleWidth) * 0.5f, 0, c.visibleWidth, 768}, "visible");
    ExpectNear(fit.coordScale, c.scale, "scale");
    ExpectNear(fit.coordOffset, c.offset, "offset");
    EXPECT_EQ(params.offscreen, c.offscreen);

    const float bw = static_cast<float>(params.render.width), bh = static_cast<float>(params.render.height);
    const RectF& v = fit.visibleRect;
    // Design points to back-buffer pixels through what the frame loop would draw with.
    auto toScreen = [&](Vector2 d) {
      math::Vector3 clip{d.x, d.y, 0};
      if (params.offscreen) {
        params.targetProjection.TransformPoint(clip);
        const Vector2 q = ToPixels(clip, static_cast<float>(params.targetWidth), static_cast<float>(params.targetHeight));
        return Vector2{(q.x - params.targetWidth * 0.5f) * fit.blitScale.x + fit.blitCenter.x,
                       (q.y - params.targetHeight * 0.5f) * fit.blitScale.y + fit.blitCenter.y};
      }
      params.render.projection.TransformPoint(clip);
      return ToPixels(clip, bw, bh);
    };
    if (params.offscreen) {
      EXPECT_TRUE(params.render.buildProjection) << "the back buffer takes the plain pixel projection";
      // The target is as wide as the visible design part, truncated to whole pixels, and as tall
      // as the design.
      EXPECT_EQ(params.targetWidth, static_cast<std::uint32_t>(c.visibleWidth));
      EXPECT_EQ(params.targetHeight, 768u);
      ExpectNear(fit.blitScale, c.blitScale, "blit scale");
      ExpectNear(fit.blitCenter, c.blitCenter, "blit centre");
    } else {
      EXPECT_FALSE(params.render.buildProjection);
    }
    ExpectNear(toScreen({v.x, v.y}), c.topLeft, "top-left corner");
    ExpectNear(toScreen({v.x + v.width, v.y + v.height}), c.bottomRight, "bottom-right corner");

    // Window points map back to the design points they show.
    for (Vector2 d : {Vector2{v.x, v.y}, Vector2{512, 384}, Vector2{v.x + v.width, 768}, Vector2{100.5f, 700.25f}}) {
      const Vector2 p = toScreen(d);
      const Vector2 back{fit.coordScale.x * (fit.coordOffset.x + p.x), fit.coordScale.y * (fit.coordOffset.y + p.y)};
      EXPECT_NEAR(back.x, d.x, 1e-3f) << d.x << "," << d.y;
      EXPECT_NEAR(back.y, d.y, 1e-3f) << d.x << "," << d.y;
    }
  }
}

// A zero in any one of the three layout fields must make FitDisplay return QS_FAIL.
TEST_F(DisplayFittingTest, ALayoutWithoutAreaFailsInsteadOfDividingByZero) {
  for (framework::DisplayLayout layout : {framework::DisplayLayout{0, 768, 1024, true},
                                          framework::DisplayLayout{1024, 0, 1024, true},
                                          framework::DisplayLayout{1024, 768, 0, true}}) {
    framework::DisplayParams params;
    framework::DisplayFit fit;
    EXPECT_EQ(framework::FitDisplay(layout, Screen(1920, 1080), false, nullptr, render, params, fit), QS_FAIL);
  }
}

// An empty list gives a 1024 x 768 monitor. Otherwise the first primary in list order wins, so
// 1920 is picked before the later 640 primary. With no primary, the first entry is picked.
TEST_F(DisplayFittingTest, TheMonitorIsTheFirstPrimaryElseTheFirstElseAVirtualOne) {
  platform::ScriptedWindowSystem system;
  app::MonitorList list;
  EXPECT_EQ(framework::ChooseMonitor(list).width, 1024) << "an empty list";
  EXPECT_EQ(framework::ChooseMonitor(list).height, 768);

  system.monitors = {{0, 0, 800, 600, 0, 0, 800, 600, false}, {800, 0, 1920, 1080, 800, 0, 1920, 1040, true},
                     {0, 0, 640, 480, 0, 0, 640, 480, true}};
  ASSERT_TRUE(list.Enumerate(&system));
  EXPECT_EQ(framework::ChooseMonitor(list).width, 1920);
  // Enumerate replaces the list rather than adding to it; if it appended, the earlier 1920 primary
  // would still be chosen here.
  system.monitors = {{0, 0, 800, 600, 0, 0, 800, 600, false}, {0, 0, 640, 480, 0, 0, 640, 480, false}};
  ASSERT_TRUE(list.Enumerate(&system));
  EXPECT_EQ(framework::ChooseMonitor(list).width, 800);
}

}  // namespace
