/*
 * Decides how a fixed design space is shown on a monitor. FitDisplay places a window of the
 * content band's size centred in the work area, or falls back to covering the whole monitor, and
 * then hands the back-buffer size to FitBackBuffer. That compares the reduced ratios of design,
 * content band and back buffer to choose letterbox bars, side bars or a stretch, or an exact fit.
 * From that choice it derives the visible part of the design space, the mapping of window pixels
 * back to design units, and either a direct projection or an off-screen target of design height
 * that is scaled onto the buffer.
 */
#include "Framework/App/DisplayFitting.h"

#include "Core/App/AspectRatio.h"
#include "Core/App/Win32/WindowWin32.h"
#include "Core/Base/LogStatement.h"
#include "Core/Render/Render.h"

namespace framework {
namespace {

// Products in 64 bits so that no size the window system can report wraps; the division
// truncates as the integer rules ask.
std::uint64_t MulDiv(std::uint64_t a, std::uint64_t b, std::uint64_t c) { return a * b / c; }

}  // namespace

// Scans in list order, so the first primary wins; At(0) gives null on an empty list, which leads
// to the logged virtual monitor.
app::MonitorInfo ChooseMonitor(const app::MonitorList& monitors) {
  for (std::size_t i = 0; i < monitors.Count(); ++i) {
    if (monitors.At(i)->primary) return *monitors.At(i);
  }
  if (const app::MonitorInfo* first = monitors.At(0)) return *first;
  QS_LOG(L"no monitor is known; fitting to a virtual 1024 x 768 one\n");
  return app::MonitorInfo{0, 0, 1024, 768, 0, 0, 1024, 768, true};
}

QSResultEnum FitDisplay(const DisplayLayout& layout, const app::MonitorInfo& monitorIn, bool windowed,
                        const app::WindowWin32* window, render::Render& render, DisplayParams& out,
                        DisplayFit& fit) {
  if (layout.designWidth == 0 || layout.designHeight == 0 || layout.contentWidth == 0) {
    QS_LOG(L"display fitting: the design size %ux%u with content width %u has no area\n")
        << layout.designWidth << layout.designHeight << layout.contentWidth;
    return QS_FAIL;
  }
  const std::int32_t designW = static_cast<std::int32_t>(layout.designWidth);
  const std::int32_t designH = static_cast<std::int32_t>(layout.designHeight);
  app::MonitorInfo monitor = monitorIn;
  // With the work area replaced by the design size at the monitor's origin, the windowed check
  // below compares against the design height.
  if (monitor.workWidth <= 0 || monitor.workHeight <= 0) {
    QS_LOG(L"display fitting: the monitor's work area %dx%d is empty; the design size is used\n")
        << monitor.workWidth << monitor.workHeight;
    monitor.workX = monitor.x;
    monitor.workY = monitor.y;
    monitor.workWidth = designW;
    monitor.workHeight = designH;
  }

  out.cannotWindow = false;
  bool placed = false;
  if (windowed) {
    const app::WindowSize client{static_cast<std::int32_t>(layout.contentWidth), designH};
    const app::WindowSize outer = window ? window->ClientToWindowSize(client) : client;
    // Only the height decides: a window wider than the work area is still placed.
    if (outer.height <= monitor.workHeight) {
      // Centres in the work area: a 1920 x 1040 area at (0, 0) and an outer size of 1040 x 800
      // give (440, 120); an outer width beyond the area gives a negative offset.
      out.windowX = (monitor.workWidth - outer.width) / 2 + monitor.workX;
      out.windowY = (monitor.workHeight - outer.height) / 2 + monitor.workY;
      out.windowWidth = outer.width;
      out.windowHeight = outer.height;
      out.render.width = layout.contentWidth;
      out.render.height = layout.designHeight;
      out.render.windowed = true;
      placed = true;
    } else {
      // Falls through to the fullscreen values below, which cover the whole monitor rather than
      // its work area.
      out.cannotWindow = true;
    }
  }
  if (!placed) {
    std::int32_t w = monitor.width, h = monitor.height;
    if (w <= 0 || h <= 0) {
      QS_LOG(L"display fitting: the monitor's size %dx%d is empty; the design size is used\n") << w << h;
      w = designW;
      h = designH;
    }
    out.windowX = monitor.x;
    out.windowY = monitor.y;
    out.windowWidth = w;
    out.windowHeight = h;
    out.render.width = static_cast<std::uint32_t>(w);
    out.render.height = static_cast<std::uint32_t>(h);
    out.render.windowed = false;
  }
  return FitBackBuffer(layout, render, out, fit);
}

QSResultEnum FitBackBuffer(const DisplayLayout& layout, render::Render& render, DisplayParams& out, DisplayFit& fit) {
  if (layout.designWidth == 0 || layout.designHeight == 0 || layout.contentWidth == 0 || out.render.width == 0 ||
      out.render.height == 0) {
    QS_LOG(L"display fitting: the design size %ux%u with content width %u or the back buffer %ux%u has no area\n")
        << layout.designWidth << layout.designHeight << layout.contentWidth << out.render.width << out.render.height;
    return QS_FAIL;
  }
  app::AspectRatio rd, rk;
  rd.Set(layout.designWidth, layout.designHeight);
  rk.Set(layout.contentWidth, layout.designHeight);
  const std::uint32_t bw = out.render.width;
  const std::uint32_t bh = out.render.height;
  const float bwf = static_cast<float>(bw);
  const float bhf = static_cast<float>(bh);
  app::AspectRatio rb;
  rb.Set(bw, bh);
  fit.barsOn = false;
  fit.sideBars = false;
  fit.bars[0] = fit.bars[1] = math::RectF{};
  float stretch = 1.0f;
  std::uint32_t rw, rh, pw, ph;

  // Each ratio test uses both cross products, since truncation can hide a difference in one of
  // them. A 4:3 design on a 1280 x 1024 buffer (5:4): 3 x 5 / 4 = 3 < 4, so letterbox; usedH =
  // 1280 x 3 / 4 = 960 and each bar is 32 pixels.
  if (MulDiv(rd.height, rb.width, rb.height) < rd.width || rb.width < MulDiv(rb.height, rd.width, rd.height)) {
    // Narrower than the design: letterbox.
    const std::uint32_t usedH = static_cast<std::uint32_t>(MulDiv(bw, rd.height, rd.width));
    fit.barsOn = true;
    const float bar = (bhf - static_cast<float>(usedH)) * 0.5f;
    fit.bars[0] = {0.0f, 0.0f, bwf, bar};
    fit.bars[1] = {0.0f, bhf - bar, bwf, bar};
    rw = rd.width;
    rh = rd.height;
    pw = bw;
    ph = usedH;
  } else if (MulDiv(rb.height, rk.width, rk.height) < rb.width ||
             rk.width < MulDiv(rk.height, rb.width, rb.height)) {
    // Wider than the content band.
    const std::uint32_t usedW = static_cast<std::uint32_t>(MulDiv(rk.width, bh, rk.height));
    // Design 1600 x 900 (16:9) with content 1200 wide (4:3) on 2560 x 1080 (64:27): 27 x 4 / 3 =
    // 36 < 64, usedW = 4 x 1080 / 3 = 1440, then either bars of 560 pixels each or a stretch of
    // 2560 / 1440, about 1.78.
    rw = rk.width;
    rh = rk.height;
    pw = usedW;
    ph = bh;
    if (layout.barsAllowed) {
      fit.barsOn = true;
      fit.sideBars = true;
      const float bar = (bwf - static_cast<float>(usedW)) * 0.5f;
      fit.bars[0] = {0.0f, 0.0f, bar, bhf};
      fit.bars[1] = {bwf - bar, 0.0f, bar, bhf};
    } else {
      stretch = bwf / static_cast<float>(usedW);
    }
  } else {
    // The buffer lies between the content band and the design in shape: its own ratio is used, so
    // no bars are drawn and the frame fills it.
    rw = rb.width;
    rh = rb.height;
    pw = bw;
    ph = bh;
  }

  // The width of design space shown at design height: 1024 for the 4:3 letterbox, 4 x 900 / 3 =
  // 1200 for the 1600 x 900 side-bar case, centred so that visibleRect.x is 200 there.
  const std::uint32_t visibleW = static_cast<std::uint32_t>(MulDiv(rw, layout.designHeight, rh));
  const float vw = static_cast<float>(visibleW);
  const float dh = static_cast<float>(layout.designHeight);
  fit.visibleRect = {(static_cast<float>(layout.designWidth) - vw) * 0.5f, 0.0f, vw, dh};

  const float pwf = static_cast<float>(pw) * stretch;
  const float phf = static_cast<float>(ph);
  // Back-buffer pixels to design units. In the side-bar case scale x = 1200 / 1440 and offset x =
  // -560 + 200 / 0.833 = -320, so pixel 560, the band's left edge, maps to (-320 + 560) x 0.833 =
  // 200.
  fit.coordScale = {vw / pwf, dh / phf};
  fit.coordOffset = {(pwf - bwf) * 0.5f + fit.visibleRect.x / fit.coordScale.x, (phf - bhf) * 0.5f};

  math::Matrix4 toVisible;
  toVisible.SetTranslation({-fit.visibleRect.x, -fit.visibleRect.y, 0.0f});
  // ph is the used buffer height; above the design height the frame goes through a target of
  // design height and is scaled up: the 1280 x 1024 letterbox gives ph 960 > 768 and a blit scale
  // of 1.25.
  if (ph > layout.designHeight) {
    // Taller than the design: drawn at design size, then scaled onto the back buffer.
    out.offscreen = true;
    out.render.buildProjection = true;
    out.targetWidth = visibleW;
    out.targetHeight = layout.designHeight;
    math::Matrix4 projection;
    render.BuildProjection(vw, dh, projection);
    out.targetProjection = toVisible * projection;
    fit.blitScale = {pwf / vw, phf / dh};
    fit.blitCenter = {bwf * 0.5f, bhf * 0.5f};
  } else {
    out.offscreen = false;
    out.render.buildProjection = false;
    out.targetWidth = 0;
    out.targetHeight = 0;
    // Design units to buffer pixels: s scales the visible part onto the used area and t centres it
    // in the buffer.
    const math::Vector2 s{pwf / vw, phf / dh};
    const math::Vector2 t{(bwf - pwf) * 0.5f, (bhf - phf) * 0.5f};
    math::Matrix4 projection = toVisible;
    projection.Scale({s.x, s.y, 1.0f});
    projection.Translate({t.x, t.y, 0.0f});
    math::Matrix4 pixels;
    render.BuildProjection(bwf, bhf, pixels);
    out.render.projection = projection * pixels;
    fit.blitScale = {1.0f, 1.0f};
    fit.blitCenter = {0.0f, 0.0f};
    if (fit.barsOn) {
      // Into design space, so that they are drawn with the game's projection.
      for (math::RectF& bar : fit.bars) {
        // The inverse of s and t: on 1280 x 540 with the 1600 x 900 layout, s = 720 / 1200 = 0.6
        // and t = (280, 0), so the left bar {0, 0, 280, 540} becomes x -266.7, width 466.7, height
        // 900.
        bar = {(bar.x - t.x) / s.x + fit.visibleRect.x, (bar.y - t.y) / s.y + fit.visibleRect.y, bar.width / s.x,
               bar.height / s.y};
      }
    }
  }
  return QS_OK;
}

}  // namespace framework
