#pragma once
// Where the window goes, how large the back buffer is, and whether the frame is drawn through
// an off-screen target of design height: filled by the display fitting, consumed by start-up
// and by screen-mode switches.

#include <cstdint>

#include "Core/Math/Matrix4.h"
#include "Core/Math/RectF.h"
#include "Core/Math/Vector2.h"
#include "Core/Render/Render.h"

namespace framework {

struct DisplayParams {
  std::int32_t windowX = 0;  // outer window position and size, screen pixels
  std::int32_t windowY = 0;
  std::int32_t windowWidth = 0;
  std::int32_t windowHeight = 0;
  // Back-buffer size, windowed flag, and the projection (built by the renderer from the
  // size when `buildProjection` is set, else taken as it is).
  render::RenderInitParam render;
  // A window of the content size does not fit the work area; the record holds fullscreen values.
  bool cannotWindow = false;
  bool offscreen = false;  // draw through an off-screen target
  std::uint32_t targetWidth = 0;
  std::uint32_t targetHeight = 0;
  math::Matrix4 targetProjection;  // of drawing into that target
};

// What the fitting decides besides the record: how the design space maps onto the back
// buffer and back.
struct DisplayFit {
  math::Vector2 coordScale{1.0f, 1.0f};   // window to design: (offset + point) x scale
  math::Vector2 coordOffset{0.0f, 0.0f};
  math::RectF visibleRect;               // the part of the design space shown
  math::Vector2 blitScale{1.0f, 1.0f};    // of the off-screen image on the back buffer
  math::Vector2 blitCenter{0.0f, 0.0f};   // where its centre goes
  bool barsOn = false;
  bool sideBars = false;  // left and right rather than top and bottom
  // Back-buffer pixels on the off-screen path, design units on the direct path (so that
  // they are drawn with the game's projection).
  math::RectF bars[2];
};

}  // namespace framework
