#pragma once
// The engine's one top-level window, and at the same time a task of the application: its
// update pumps the window's messages, and finishing it closes the window in three steps
// (close requested, window destroyed on the next update, task finished by the destroy).
// On Linux it stands on the platform window layer: SDL2, or a scripted window system that a
// test chooses at creation.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/Base/Result.h"
#include "Core/Base/Task.h"
#include "Platform/Window/InstanceGuard.h"
#include "Platform/Window/Window.h"

namespace input {
class InputWin32;
}

namespace app {

struct WindowPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const WindowPosition&) const = default;
};

// A window size: the outer size (frame included) where the window's position and size
// are meant, the client size where a client size is asked for.
struct WindowSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct WindowCreateOptions {
  platform::WindowSystem* system = nullptr;  // null: the SDL window system
  bool singleInstance = true;                // off when packing and in tests
};

// One running instance per user-data folder (`folder`, the folder's root path).
struct InstanceCheck {
  bool proceed = true;       // false: another instance runs, this one stops
  bool raisedOther = false;  // the other instance was asked to show its window
  std::unique_ptr<platform::InstanceGuard> guard;  // held while this instance runs
  std::wstring note;         // a line for the log, when there is something to say
};
InstanceCheck CheckSingleInstance(const std::wstring& folder);

class WindowWin32 : public base::Task {
 public:
  // `input` receives the keyboard and mouse messages (not owned). The task always has a lock.
  WindowWin32(input::InputWin32* input, bool owned, bool autoFinish, bool keepsParentAlive);
  ~WindowWin32() override;

  // Makes and shows the window. 1 when another instance of the program runs (it is asked
  // to show its window, see RaisedOtherInstance) or when the window cannot be made; both
  // are logged. The single-instance check uses the user-data folder.
  QSResultEnum Create(const WindowPosition& position, const WindowSize& size, bool windowed, const std::wstring& title,
                      const WindowCreateOptions& options = {});
  // Whether the last Create failed because another instance runs and was raised.
  bool RaisedOtherInstance() const { return mRaisedOtherInstance; }
  // The platform window (the GPU device is made on it); null before Create.
  platform::Window* GetHandle() const { return mHandle.get(); }

  std::intptr_t WindowProc(platform::Window& window, const platform::Message& message);

  // Switches between windowed (at the remembered position) and desktop fullscreen. Nothing
  // happens when both the mode and the size are the current ones.
  QSResultEnum SwitchWindowMode(const WindowSize& size, bool windowed);
  // Stores the size and places the window at the remembered position with it.
  QSResultEnum SetWindowedSize(const WindowSize& size);
  // The outer size for a client size: the client size plus the window manager's frame, as
  // the window last reported it while windowed (none before the window exists).
  WindowSize ClientToWindowSize(const WindowSize& clientSize) const;
  // Whether the window manager's frame, as the window system tells it now, is another than the
  // one counted when the window was made windowed, or made windowed again from fullscreen
  // (it was placed before the frame was known). Yes at most once for each such placement;
  // SetWindowedSize ends the question.
  bool FrameChangedSincePlaced();
  // Places the windowed window at an outer position and size (both remembered).
  QSResultEnum PlaceWindowed(const WindowPosition& position, const WindowSize& size);
  // The size in pixels of what the window shows; (0, 0) when it cannot be told.
  WindowSize GetDrawableSize() const;
  // The index into the monitor list of the display that holds the window; -1 when unknown.
  int GetMonitorIndex() const;
  // The client size of the last size message; the size field until one came.
  WindowSize GetClientSize() const;
  void SetIcon(const platform::IconImage& icon);

  bool IsCreated() const { return mCreated; }
  bool IsWindowed() const { return mWindowed; }
  // The state last reported through OnActivate / OnDeactivate.
  bool IsActivated() const { return mActivationState; }
  // Whether the last size message said the window is minimised.
  bool IsMinimised() const { return mMinimised != 0; }
  const WindowPosition& GetPosition() const { return mPosition; }
  const WindowSize& GetSize() const { return mSize; }
  // Set by Alt+Enter; the frame loop reads and clears it.
  bool AltEnterRequested() const { return mAltEnterRequest; }
  void ClearAltEnterRequest() { mAltEnterRequest = false; }

 protected:
  QSResultEnum OnStart() override { return QS_OK; }
  // Destroys the window once after a close request, then dispatches at most one message.
  QSResultEnum OnUpdate(float dt) override;
  // Requests the close; the task finishes when the window is destroyed.
  void Finish() override;
  virtual bool CanClose() { return true; }
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnCreated() {}

 private:
  static std::intptr_t StaticWindowProc(platform::Window& window, const platform::Message& message);
  void UpdateActivation();
  // The frame around the window: as the window system tells it now, else as it last did.
  const platform::FrameExtents& Frame() const;
  // The platform placement (client rectangle) of an outer rectangle.
  platform::WindowPlacement ClientPlacement(bool fullscreen, const WindowPosition& position,
                                            const WindowSize& size) const;

  // The window whose creation is under way (guarded by the global critical section): its
  // Create message arrives before the platform window knows its object.
  static inline WindowWin32* sBeingCreated = nullptr;

  std::unique_ptr<platform::Window> mHandle;
  std::wstring mTitle;
  bool mCreated = false;
  std::int32_t mActive = 1;  // the last activation message's state
  bool mAltHeld = false;     // Alt went down and has not come up
  std::int32_t mMinimised = 0;
  bool mActivationState = true;
  bool mWindowed = true;
  WindowPosition mPosition;  // remembered while windowed and in the normal state
  WindowSize mSize{800, 600};
  WindowSize mClientSize;  // of the last size message, (0, 0) before one
  mutable platform::FrameExtents mFrame;
  platform::FrameExtents mPlacedFrame;  // counted when the window was made windowed
  bool mFrameWatched = false;           // FrameChangedSincePlaced may still say yes
  bool mCloseRequested = false;
  bool mDestroyIssued = false;
  bool mAltEnterRequest = false;
  input::InputWin32* mInput;
  bool mRaisedOtherInstance = false;
};

}  // namespace app
