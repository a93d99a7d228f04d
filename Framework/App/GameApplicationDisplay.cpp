// Display fitting and screen-mode switches of the game application.
#include "Core/Base/LogStatement.h"
#include "Core/Render/RenderTarget.h"
#include "Framework/App/DisplayFitting.h"
#include "Framework/App/GameApplication.h"
#include "Framework/App/GameWindow.h"

namespace framework {

// The fitting is copied into the members only after FitToMonitor succeeds, so a failed fit leaves
// the coordinate mapping, bars and blit values as they were.
QSResultEnum GameApplication::ComputeDisplayParams(bool windowed, DisplayParams& out) {
  DisplayFit fit;
  if (QSResultEnum r = FitToMonitor(windowed, out, fit); r != QS_OK) return r;
  ApplyFit(fit, out);
  return QS_OK;
}

QSResultEnum GameApplication::FitToMonitor(bool windowed, DisplayParams& out, DisplayFit& fit) {
  if (!mRender) return QS_FAIL;
  // Once the window exists, its own display: fullscreen goes there, and a window returns there.
  app::MonitorInfo monitor;
  // -1 before the window exists; that index, or one for which At gives null, falls back to
  // ChooseMonitor.
  const int index = mWindow ? mWindow->GetMonitorIndex() : -1;
  if (const app::MonitorInfo* own = index >= 0 ? mMonitors.At(static_cast<std::size_t>(index)) : nullptr) {
    monitor = *own;
  } else {
    monitor = ChooseMonitor(mMonitors);
  }
  // The design size, content width and bar permission are all FitDisplay takes from the
  // application; FitToDrawable builds the same layout.
  const DisplayLayout layout{mDesignWidth, mDesignHeight, mContentWidth, mBarsAllowed};
  return FitDisplay(layout, monitor, windowed, mWindow.get(), *mRender, out, fit);
}

void GameApplication::ApplyFit(const DisplayFit& fit, const DisplayParams& params) {
  mCoordScale = fit.coordScale;
  mCoordOffset = fit.coordOffset;
  mVisibleRect = fit.visibleRect;
  mBarsOn = fit.barsOn;
  // The side-bar flag keeps its last value when there are no bars, as the game only reads it
  // with the bars on.
  if (fit.barsOn) mSideBars = fit.sideBars;
  // Both bar rectangles are copied even with the bars off, so GetBar returns whatever the fitting
  // wrote.
  mBars[0] = fit.bars[0];
  mBars[1] = fit.bars[1];
  // The blit scale and centre are only taken when drawing goes through the off-screen target;
  // otherwise they keep their last values.
  if (params.offscreen) {
    mBlitScale = fit.blitScale;
    mBlitCenter = fit.blitCenter;
  }
}

QSResultEnum GameApplication::FitToDrawable() {
  if (!mWindow || !mRender) return QS_OK;
  const app::WindowSize drawable = mWindow->GetDrawableSize();
  // A minimised window or one the system cannot measure keeps the fitting it has.
  if (drawable.width <= 0 || drawable.height <= 0 || drawable == mBackBufferSize) return QS_OK;
  QS_LOG(L"the window shows %dx%d pixels where %dx%d were planned; the display is fitted to them\n")
      << drawable.width << drawable.height << mBackBufferSize.width << mBackBufferSize.height;
  DisplayParams params;
  // The shown size becomes the back-buffer size, and the window's current state decides whether
  // the refit is windowed or fullscreen.
  params.render.width = static_cast<std::uint32_t>(drawable.width);
  params.render.height = static_cast<std::uint32_t>(drawable.height);
  params.render.windowed = mWindow->IsWindowed();
  DisplayFit fit;
  const DisplayLayout layout{mDesignWidth, mDesignHeight, mContentWidth, mBarsAllowed};
  if (QSResultEnum r = FitBackBuffer(layout, *mRender, params, fit); r != QS_OK) return r;
  ApplyFit(fit, params);
  // Tried once per size: a failure is the frame's, not every later frame's.
  mBackBufferSize = drawable;
  // The old target has the old size and projection, so it is dropped before the device change and
  // remade from params last. If a later step fails, no target exists until the size changes again,
  // since mBackBufferSize already holds the new size.
  mOffscreenTarget.reset();
  if (QSResultEnum r = mRender->PrepareSwitchScreenMode(); r != QS_OK) return r;
  if (QSResultEnum r = mRender->SwitchScreenMode(params.render); r != QS_OK) return r;
  return CreateOffscreenTarget(params);
}

void GameApplication::PlaceWindowAgainIfFramed() {
  if (!mWindow || !mRender || !mWindow->FrameChangedSincePlaced()) return;
  // Placed before the window manager said how large its frame is: centred again with it.
  // Only the placement: the fitting follows what the window then shows.
  DisplayParams params;
  DisplayFit fit;
  // Always a windowed request; only the window position and size are used, and fit is never
  // applied.
  if (FitToMonitor(true, params, fit) != QS_OK) return;
  if (params.cannotWindow) {
    QS_LOG(L"the window with its frame is taller than the work area; it stays where it is\n");
    return;
  }
  (void)mWindow->PlaceWindowed({params.windowX, params.windowY}, {params.windowWidth, params.windowHeight});
}

QSResultEnum GameApplication::CreateOffscreenTarget(const DisplayParams& params) {
  // Without the off-screen flag nothing is made and mOffscreenTarget keeps its value; both callers
  // reset it first.
  if (!params.offscreen) return QS_OK;
  if (!mRender) return QS_FAIL;
  std::unique_ptr<render::RenderTarget> target;
  if (QSResultEnum r = mRender->CreateRenderTarget(params.targetWidth, params.targetHeight, target, false);
      r != QS_OK) {
    QS_LOG(L"cannot make the %ux%u off-screen target\n") << params.targetWidth << params.targetHeight;
    return r;
  }
  // The projection FitDisplay computed replaces the new target's own.
  target->GetProjection() = params.targetProjection;
  mOffscreenTarget = std::move(target);
  return QS_OK;
}

QSResultEnum GameApplication::SwitchScreenMode() {
  if (!mWindow || !mRender) return QS_FAIL;
  const bool wasWindowed = mWindow->IsWindowed();
  DisplayParams params;
  // Asks for the opposite state: a window goes fullscreen, fullscreen goes windowed.
  if (QSResultEnum r = ComputeDisplayParams(!wasWindowed, params); r != QS_OK) return r;
  // A windowed request that does not fit keeps fullscreen.
  if (params.cannotWindow) return QS_OK;

  // The target is dropped and the renderer prepared before anything changes. Going fullscreen, the
  // window switches before the device; going windowed, the window is sized, then the device
  // switched, then the window mode changed, and both window results are ignored.
  mOffscreenTarget.reset();
  const app::WindowSize size{params.windowWidth, params.windowHeight};
  QS_LOG(L"mRender->PrepareSwitchScreenMode()\n");
  if (QSResultEnum r = mRender->PrepareSwitchScreenMode(); r != QS_OK) return r;
  if (wasWindowed) {
    QS_LOG(L"SwitchWindowMode(false)\n");
    if (QSResultEnum r = mWindow->SwitchWindowMode(size, false); r != QS_OK) return r;
    QS_LOG(L"mRender->SwitchScreenMode()\n");
    if (QSResultEnum r = mRender->SwitchScreenMode(params.render); r != QS_OK) return r;
  } else {
    QS_LOG(L"mWindow->SetWindowedSize()\n");
    (void)mWindow->SetWindowedSize(size);
    QS_LOG(L"mRender->SwitchScreenMode()\n");
    if (QSResultEnum r = mRender->SwitchScreenMode(params.render); r != QS_OK) return r;
    QS_LOG(L"SwitchWindowMode(true)\n");
    (void)mWindow->SwitchWindowMode(size, true);
  }
  // Recorded so that the next FitToDrawable compares against the new size instead of refitting at
  // once.
  mBackBufferSize = {static_cast<std::int32_t>(params.render.width), static_cast<std::int32_t>(params.render.height)};
  if (QSResultEnum r = CreateOffscreenTarget(params); r != QS_OK) return r;

  // Read again from the window; a switch the window did not make tells no listener.
  const bool windowed = mWindow->IsWindowed();
  if (windowed != wasWindowed) {
    // A copy, so that a listener may register or unregister while it is told.
    const std::map<int, ScreenModeListeners::Changed> first = ScreenModeListeners::First();
    const std::map<int, ScreenModeListeners::ChangedWith>& second = ScreenModeListeners::Second();
    // Only ids in the first registry are visited, in ascending order; a delegate in the second
    // registry is called only for an id the first also holds, and before that id's first delegate.
    // Empty delegates are skipped.
    for (const auto& [id, changed] : first) {
      if (auto it = second.find(id); it != second.end() && it->second) it->second(windowed, 0);
      if (changed) changed(windowed);
    }
  }
  return QS_OK;
}

math::Vector2& GameApplication::ScreenToGame(math::Vector2& out, const math::Vector2& in) {
  const math::Vector2 point = in;  // out may be in
  // The offset is added before scaling: offset (-80, 0) and scale (0.5, 0.5) map (480, 100) to
  // (200, 50).
  out.x = mCoordScale.x * (mCoordOffset.x + point.x);
  out.y = mCoordScale.y * (mCoordOffset.y + point.y);
  return out;
}

math::Vector2& GameApplication::RotatePoint(math::Vector2& out, const math::Vector2& in, std::uint32_t rotation) {
  const math::Vector2 point = in;
  // Without a window both are 0. Rotation 1 maps (x, y) to (width - y, x): with width 800, (100,
  // 50) becomes (750, 100). Rotation 3 maps to (y, height - x). Any other value, including 0 and
  // 2, returns the point unchanged.
  const float width = mWindow ? static_cast<float>(mWindow->GetWidth()) : 0.0f;
  const float height = mWindow ? static_cast<float>(mWindow->GetHeight()) : 0.0f;
  switch (rotation) {
    case 1:
      out = {width - point.y, point.x};
      break;
    case 3:
      out = {point.y, height - point.x};
      break;
    default:
      out = point;
      break;
  }
  return out;
}

std::map<int, GameApplication::ScreenModeListeners::Changed>& GameApplication::ScreenModeListeners::First() {
  // A function-local static is built on its first call, whatever order static objects are
  // initialised in.
  static std::map<int, Changed> listeners;
  return listeners;
}

std::map<int, GameApplication::ScreenModeListeners::ChangedWith>& GameApplication::ScreenModeListeners::Second() {
  static std::map<int, ChangedWith> listeners;
  return listeners;
}

}  // namespace framework
