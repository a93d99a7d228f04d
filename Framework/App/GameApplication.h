#pragma once
// The engine's application object for a game: owns the window, the renderer, the input back
// end and the frame manager, brings them up in a fixed order, and runs one frame of the game
// each time the window task is updated. A game derives from it and fills in the hooks.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <tinyxml2.h>

#include "Core/App/Application.h"
#include "Core/App/FramePacer.h"
#include "Core/App/Win32/MonitorList.h"
#include "Core/App/Win32/WindowWin32.h"
#include "Core/Base/DeferredDeleteManager.h"
#include "Core/Base/Result.h"
#include "Core/Input/CoordConverter.h"
#include "Core/Input/InputListener.h"
#include "Core/Math/RectF.h"
#include "Core/Math/Vector2.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Framework/App/DisplayParams.h"

namespace base {
class ImageInfo;
}
namespace file {
class ImageContainer;
}
namespace input {
class InputWin32;
}
namespace layer {
class ImageLayer;
}
namespace platform {
class WindowSystem;
}
namespace render {
class Graphics;
class Image;
class Render;
class RenderTarget;
}  // namespace render
namespace widget {
class BaseBoard;
class FrameManager;
}  // namespace widget

namespace framework {

class GameWindow;

class GameApplication : public app::Application,
                        public input::InputListener,
                        public input::CoordConverter,
                        public base::DeferredDeleteManager {
 public:
  // What start-up stands on; the defaults are the real ones, tests choose others before Init.
  // The systems named here outlive the application.
  struct Environment {
    platform::WindowSystem* windowSystem = nullptr;   // null: SDL
    platform::WindowSystem* monitorSource = nullptr;  // null: the window system
    render::RenderDX9::FactoryMaker deviceFactory;     // null: the GL device
    bool singleInstance = true;                        // always off when packing
    app::FramePacer::Clock frameClock;                 // null: the system's counter
    app::FramePacer::Sleeper frameSleep;               // null: the thread sleeps
  };

  // Registers as the game application and makes the resource manager outlive it.
  GameApplication();
  // Flushes the deferred deletions, then lets go of the off-screen target, the input back
  // end, the frame manager, the renderer and the window, in that order.
  ~GameApplication() override;

  // The 21 start-up steps; the first failure is returned and nothing is undone. A pack run
  // opens no log file: its lines go to stderr only.
  QSResultEnum Init() override;
  // Init, then the main loop; sets the exit code: 0 after a normal end, after packing and
  // after raising another instance; 1 when start-up or packing fails. A failed start-up or a
  // finished pack does not enter the loop.
  void Execute() override;

  // Paces the main loop: to the display's refresh unless presents are seen to wait for it,
  // and to 10 frames a second while the window is unfocused or minimised.
  void EndLoopPass() override;

  // Fills the bars in opaque black.
  virtual QSResultEnum DrawOverlay(render::Graphics* graphics);
  // One frame: audio pump, device check, input, game, frames, deferred deletions, drawing.
  virtual QSResultEnum UpdateFrame(float dt);
  // After each frame that was drawn, presented and replayed without a failure.
  virtual void OnFramePresented() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  // Between windowed and fullscreen; the windowed request that does not fit changes nothing.
  virtual QSResultEnum SwitchScreenMode();
  virtual QSResultEnum StartGame() = 0;
  virtual QSResultEnum UpdateGame(float dt) = 0;
  // Before the window exists: mounts, caption, windowed request.
  virtual QSResultEnum Configure() { return QS_OK; }

  // Replaces the current screen: the old one leaves at the next frame-manager update; the
  // new one becomes current only once its Init succeeded (else it is deleted, and logged).
  QSResultEnum SetScreen(widget::BaseBoard* frame);
  // A new image of the texture `name` (inside `folder` when given); null when it cannot be made.
  std::unique_ptr<render::Image> CreateImage(const std::wstring& name, file::ImageContainer* folder = nullptr);
  // A new image layer owning a new image of `name`; with `usePosition` placed at the image's
  // left and top; `info` receives the image's description. Nothing is made, and `out` is
  // untouched, when the image cannot be made.
  QSResultEnum CreateImageLayer(const std::wstring& name, file::ImageContainer* folder,
                                std::unique_ptr<layer::ImageLayer>& out, bool usePosition = false,
                                base::ImageInfo* info = nullptr);

  // The display fitting for a windowed or fullscreen request, into `out` and the fields.
  QSResultEnum ComputeDisplayParams(bool windowed, DisplayParams& out);
  // With the off-screen flag: a render target of the target size with the target projection.
  QSResultEnum CreateOffscreenTarget(const DisplayParams& params);
  // When the window shows another number of pixels than the back buffer has (resized by the
  // user, fullscreen on a display of another size, a mode switch the desktop refused), fits
  // the display, for drawing and the mouse alike, to what it shows. Each frame runs it.
  QSResultEnum FitToDrawable();
  // A windowed window placed before the window manager's frame was known is placed again,
  // centred with its frame, once the frame is told.
  void PlaceWindowAgainIfFramed();

  // input::CoordConverter
  math::Vector2& ScreenToGame(math::Vector2& out, const math::Vector2& in) override;
  math::Vector2& RotatePoint(math::Vector2& out, const math::Vector2& in, std::uint32_t rotation) override;

  // input::InputListener: every event goes to the frame manager unchanged.
  QSResultEnum OnMouseDown(math::Vector2* point, int button) override;
  QSResultEnum OnMouseUp(math::Vector2* point, int button) override;
  QSResultEnum OnMouseDoubleClick(math::Vector2* point, int button) override;
  QSResultEnum OnMouseMove(math::Vector2* point) override;
  QSResultEnum OnMouseDrag(math::Vector2* point) override;
  QSResultEnum OnMouseWheel(math::Vector2* point, int delta) override;
  QSResultEnum OnKeyDown(int code) override;
  QSResultEnum OnKeyUp(int code) override;
  QSResultEnum OnChar(wchar_t character) override;
  QSResultEnum OnTouchDown(const input::TouchPoint* points, int count) override;
  QSResultEnum OnTouchMove(const input::TouchPoint* points, int count) override;
  QSResultEnum OnTouchUp(const input::TouchPoint* points, int count) override;
  QSResultEnum OnReservedEvent(std::int32_t, std::int32_t) override { return QS_OK; }

  // Told after a switch that changed the windowed state: the first registry's delegates
  // take the new flag, the second's the flag and 0. Nothing registers by default.
  struct ScreenModeListeners {
    using Changed = std::function<void(bool windowed)>;
    using ChangedWith = std::function<void(bool windowed, int reserved)>;
    static std::map<int, Changed>& First();
    static std::map<int, ChangedWith>& Second();
  };

  void SetEnvironment(Environment environment) { mEnvironment = std::move(environment); }

  GameWindow* GetWindow() const { return mWindow.get(); }
  render::Render* GetRender() const { return mRender.get(); }
  widget::FrameManager* GetFrameManager() const { return mFrameManager.get(); }
  input::InputWin32* GetInput() const { return mInput.get(); }
  widget::BaseBoard* GetScreen() const { return mScreen; }
  render::RenderTarget* GetOffscreenTarget() const { return mOffscreenTarget.get(); }
  const math::Vector2& GetBlitScale() const { return mBlitScale; }
  const math::Vector2& GetBlitCenter() const { return mBlitCenter; }
  const math::Vector2& GetCoordScale() const { return mCoordScale; }
  const math::Vector2& GetCoordOffset() const { return mCoordOffset; }
  const math::RectF& GetVisibleRect() const { return mVisibleRect; }
  const math::RectF& GetContentRect() const { return mContentRect; }
  bool BarsOn() const { return mBarsOn; }
  bool SideBars() const { return mSideBars; }
  const math::RectF& GetBar(int index) const { return mBars[index & 1]; }
  std::uint32_t GetDesignWidth() const { return mDesignWidth; }
  std::uint32_t GetDesignHeight() const { return mDesignHeight; }
  const tinyxml2::XMLDocument& GetGameXml() const { return mGameXml; }
  // Whether this run only writes the packs ("--pack" and one more argument).
  bool IsPacking() const { return mPacking; }

 protected:
  // The renderer and the window task; tests put recording ones in their place.
  virtual std::unique_ptr<render::Render> MakeRender();
  virtual std::unique_ptr<GameWindow> MakeWindow(input::InputWin32* input);
  // Deletes every frame of the frame manager and the screen, even one not yet listed.
  void DeleteFrames();
  // The connection to the display broke: the profiles are saved and the log closed, and the
  // window system ends the program.
  void OnDisplayLost();

  std::unique_ptr<GameWindow> mWindow;
  std::unique_ptr<render::Render> mRender;
  std::unique_ptr<widget::FrameManager> mFrameManager;
  std::unique_ptr<input::InputWin32> mInput;
  std::wstring mUserFolder;
  std::wstring mUserSubFolder;
  std::wstring mCaption;
  std::uint32_t mDesignWidth = 0;
  std::uint32_t mDesignHeight = 0;
  std::uint32_t mContentWidth = 0;
  bool mWindowed = true;
  app::MonitorList mMonitors;
  app::WindowSize mBackBufferSize;  // what the display is fitted to
  math::Vector2 mCoordScale{1.0f, 1.0f};
  math::Vector2 mCoordOffset{0.0f, 0.0f};
  tinyxml2::XMLDocument mGameXml;
  std::unique_ptr<render::RenderTarget> mOffscreenTarget;
  math::Vector2 mBlitScale{1.0f, 1.0f};
  math::Vector2 mBlitCenter{0.0f, 0.0f};
  math::RectF mVisibleRect;
  math::RectF mContentRect;
  bool mBarsAllowed = true;
  bool mBarsOn = false;
  bool mSideBars = false;
  math::RectF mBars[2];
  widget::BaseBoard* mScreen = nullptr;  // held by the frame manager

 private:
  // The display fitting for a request on the window's monitor, into `out` and `fit` only.
  QSResultEnum FitToMonitor(bool windowed, DisplayParams& out, DisplayFit& fit);
  void ApplyFit(const DisplayFit& fit, const DisplayParams& params);

  Environment mEnvironment;
  app::FramePacer mPacer;
  // The window system that tells this application of a lost display.
  platform::WindowSystem* mDisplaySystem = nullptr;
  bool mPacking = false;
  // Start-up stopped because another instance runs and was asked to show its window.
  bool mRaisedOtherInstance = false;
  // Set once a frame's scene has failed to end, so that the failure is logged once.
  bool mFrameFailureLogged = false;
  bool mFirstFrameLogged = false;
};

// The one game application, set by its constructor; null when there is none.
GameApplication* GetGameApplication();

}  // namespace framework
