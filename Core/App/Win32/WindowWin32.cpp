/*
 * Creates and drives the single top-level window as a task. Create may take an instance guard
 * keyed on the user-data folder, then builds the platform window under the global lock. Every
 * message goes through StaticWindowProc to WindowProc, which tracks activation, position and
 * client size and forwards input. OnUpdate pumps one message per pass and carries out the close
 * that Finish requested. Frame extents are cached in mFrame, so outer rectangles can be turned
 * into client placements even while fullscreen.
 */
#include "Core/App/Win32/WindowWin32.h"

#include <mutex>

#include "Core/App/CriticalSection.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Input/InputWin32.h"
#include "Platform/Window/InstanceGuard.h"

namespace app {
namespace {

// Logs what the check has to say once the caller's log is ready.
void LogInstanceNote(const std::wstring& note) {
  if (!note.empty()) QS_LOG(L"%s\n") << note;
}

}  // namespace

InstanceCheck CheckSingleInstance(const std::wstring& folder) {
  InstanceCheck check;
  // With no folder there is nothing to key the guard on, so the check is skipped and the caller
  // goes on.
  if (folder.empty()) {
    check.note = L"single-instance check skipped: no user-data folder";
    return check;
  }
  platform::InstanceGuard::Result result = platform::InstanceGuard::Acquire(base::ToNarrow(folder, base::EncodingUtf8));
  const std::wstring error = base::ToWide(result.error, base::EncodingUtf8);
  // Only Acquired hands back a guard. The two other-instance outcomes stop start-up, and Failed
  // lets it go on unguarded.
  switch (result.outcome) {
    case platform::InstanceGuard::Outcome::Acquired:
      if (!error.empty()) check.note = L"single instance: " + error;
      check.guard = std::move(result.guard);
      break;
    case platform::InstanceGuard::Outcome::OtherInstanceRaised:
      check.proceed = false;
      check.raisedOther = true;
      check.note = L"another instance is running; it was asked to show its window";
      break;
    case platform::InstanceGuard::Outcome::OtherInstanceUnreachable:
      check.proceed = false;
      check.note = L"another instance is running and does not answer: " + error;
      break;
    case platform::InstanceGuard::Outcome::Failed:
      check.note = L"single-instance check skipped: " + error;
      break;
  }
  return check;
}

WindowWin32::WindowWin32(input::InputWin32* input, bool owned, bool autoFinish, bool keepsParentAlive)
    : Task(owned, autoFinish, keepsParentAlive, /*withLock=*/true), mInput(input) {}

WindowWin32::~WindowWin32() = default;

QSResultEnum WindowWin32::Create(const WindowPosition& position, const WindowSize& size, bool windowed,
                                 const std::wstring& title, const WindowCreateOptions& options) {
  mTitle = title;
  mRaisedOtherInstance = false;
  std::unique_ptr<platform::InstanceGuard> guard;
  if (options.singleInstance) {
    file::UserDataFileContainer* userData = file::UserDataFileContainer::Existing();
    // A missing user-data container gives an empty folder, which skips the check rather than
    // failing it.
    InstanceCheck check = CheckSingleInstance(userData ? userData->GetRootPath() : std::wstring());
    LogInstanceNote(check.note);
    mRaisedOtherInstance = check.raisedOther;
    if (!check.proceed) return QS_FAIL;
    // Held here until the window exists, then attached to it; on any earlier return it is
    // destroyed with this local.
    guard = std::move(check.guard);
  }

  mPosition = position;
  mSize = size;
  mWindowed = windowed;

  platform::WindowParams params;
  params.title = base::ToNarrow(title, base::EncodingUtf8);
  // On the first Create there is no window yet, so Frame() returns the default-constructed cache
  // and the client rectangle is computed from that.
  params.placement = ClientPlacement(!windowed, position, size);
  // Records the frame this placement used; FrameChangedSincePlaced compares against it, and only
  // while windowed.
  mPlacedFrame = mFrame;
  mFrameWatched = windowed;
  params.procedure = &WindowWin32::StaticWindowProc;
  platform::WindowSystem& system = options.system ? *options.system : platform::WindowSystem::Sdl();
  std::string error;
  {
    std::lock_guard<CriticalSection> lock(GlobalCriticalSection());
    // Messages sent during creation arrive before SetUserData, so StaticWindowProc finds this
    // object through sBeingCreated; the global lock keeps two creations from sharing the slot.
    sBeingCreated = this;
    mHandle = platform::Window::Create(system, params, &error);
    if (mHandle) mHandle->SetUserData(this);
    sBeingCreated = nullptr;
  }
  if (!mHandle) {
    // Without a window there is nothing to draw on or to close: start-up stops here.
    QS_LOG(L"cannot create the window: %s\n") << base::ToWide(error, base::EncodingUtf8);
    return QS_FAIL;
  }
  mHandle->AttachInstanceGuard(std::move(guard));
  mHandle->Show();
  (void)Frame();  // remembered for the windowed sizes to come
  mCreated = true;
  OnCreated();
  return QS_OK;
}

// Prefers the pointer stored on the window. It falls back to the object being created, and to the
// default procedure when neither is set.
std::intptr_t WindowWin32::StaticWindowProc(platform::Window& window, const platform::Message& message) {
  auto* self = static_cast<WindowWin32*>(window.UserData());
  if (!self) self = sBeingCreated;
  return self ? self->WindowProc(window, message) : platform::DefaultWindowProc(window, message);
}

void WindowWin32::UpdateActivation() {
  // Minimising while active gives one OnDeactivate and restoring gives one OnActivate; the hooks
  // fire only when the combined state changes.
  const bool state = mActive != 0 && mMinimised == 0;
  if (state == mActivationState) return;
  mActivationState = state;
  if (state) {
    OnActivate();
  } else {
    OnDeactivate();
  }
}

std::intptr_t WindowWin32::WindowProc(platform::Window& window, const platform::Message& message) {
  using platform::MessageType;
  // Move and Size are applied only for this object's own window. Activate records its state for
  // any window but re-evaluates only for its own.
  const bool own = &window == mHandle.get();
  const math::Vector2 point{static_cast<float>(message.x), static_cast<float>(message.y)};
  switch (message.type) {
    // The platform destroy finishes the task; it is the last of the close steps begun by Finish.
    case MessageType::Destroy: SetFinished(true); return 0;
    case MessageType::Create: return 0;
    case MessageType::Move:
      // Only a windowed, normal window's position is the one to come back to. The message
      // gives the client's position; the remembered one is the frame's.
      if (own && mWindowed && message.normal) {
        const platform::FrameExtents& frame = Frame();
        // For example, a client at (110, 130) with frame left 10 and top 30 stores the outer
        // position (100, 100).
        mPosition = WindowPosition{message.x - frame.left, message.y - frame.top};
      }
      return 0;
    case MessageType::Size:
      if (own) {
        mMinimised = message.minimised ? 1 : 0;
        // Minimised reports and non-positive sizes keep the previous client size.
        if (!message.minimised && message.x > 0 && message.y > 0) mClientSize = WindowSize{message.x, message.y};
        (void)Frame();
        UpdateActivation();
      }
      return 0;
    case MessageType::Close:
      // A subclass may veto the close through CanClose.
      if (CanClose()) FinishAll();
      return 0;
    case MessageType::Activate:
      mActive = message.active ? 1 : 0;
      if (own) UpdateActivation();
      return 0;
    case MessageType::KeyDown:
      // Alt is tracked from Menu downs and ups, so that Alt+Enter is recognised across two
      // messages.
      if (message.key == platform::vk::Menu) mAltHeld = true;
      if (mAltHeld && message.key == platform::vk::Return) {
        // Alt+Enter switches the screen mode; the Enter goes nowhere else.
        mAltEnterRequest = true;
        mAltHeld = false;
        return 0;
      }
      if (mInput) mInput->KeyDown(message.key);
      return platform::DefaultWindowProc(window, message);
    case MessageType::KeyUp:
      if (message.key == platform::vk::Menu) mAltHeld = false;
      if (mInput) mInput->KeyUp(message.key);
      return platform::DefaultWindowProc(window, message);
    case MessageType::Char:
      if (mInput) mInput->Character(static_cast<wchar_t>(message.key));
      return 0;
    case MessageType::MouseMove:
      if (mInput) mInput->MouseMove(point);
      return 0;
    case MessageType::ButtonDown:
    case MessageType::ButtonUp:
    case MessageType::DoubleClick: {
      // The middle button is left to the system.
      const int button = message.button == platform::MouseButton::Left    ? 1
                         : message.button == platform::MouseButton::Right ? 3
                                                                          : 0;
      if (button == 0 || !mInput) break;
      if (message.type == MessageType::ButtonDown) mInput->MouseDown(point, button);
      if (message.type == MessageType::ButtonUp) mInput->MouseUp(point, button);
      if (message.type == MessageType::DoubleClick) mInput->MouseDoubleClick(point, button);
      return 0;
    }
    case MessageType::MouseWheel:
      if (mInput) mInput->MouseWheel(point, message.wheelDelta);
      return 0;
  }
  return platform::DefaultWindowProc(window, message);
}

QSResultEnum WindowWin32::OnUpdate(float /*dt*/) {
  // Does nothing before Create, or once the task and its children are done.
  if (!mCreated || (IsFinished() && HasNoChildren())) return QS_OK;
  // Destroy is issued once, on the first update after Finish; the Destroy message that follows
  // finishes the task.
  if (mCloseRequested && !mDestroyIssued) {
    mDestroyIssued = true;
    if (mHandle) mHandle->Destroy();
  }
  if (mHandle) mHandle->PumpOne();
  return QS_OK;
}

void WindowWin32::Finish() { mCloseRequested = true; }

QSResultEnum WindowWin32::SwitchWindowMode(const WindowSize& size, bool windowed) {
  if (windowed == mWindowed && size == mSize) return QS_OK;
  mWindowed = windowed;
  mSize = size;
  if (!mHandle) return QS_OK;
  // Fullscreen ignores the position. Windowed goes back to the remembered outer position.
  mHandle->Place(ClientPlacement(!windowed, windowed ? mPosition : WindowPosition{}, size));
  // Back from fullscreen, the frame counted may be none yet (the game started fullscreen).
  mPlacedFrame = mFrame;
  mFrameWatched = windowed;
  mHandle->Show();
  mHandle->Raise();
  (void)Frame();
  return QS_OK;
}

QSResultEnum WindowWin32::SetWindowedSize(const WindowSize& size) {
  mSize = size;
  // Uses the current mode. Clearing mFrameWatched means no frame change is reported for the
  // earlier placement.
  if (mHandle) mHandle->Place(ClientPlacement(!mWindowed, mPosition, size));
  mFrameWatched = false;
  return QS_OK;
}

QSResultEnum WindowWin32::PlaceWindowed(const WindowPosition& position, const WindowSize& size) {
  mPosition = position;
  return SetWindowedSize(size);
}

bool WindowWin32::FrameChangedSincePlaced() {
  // True at most once per watched placement: the first mismatch clears the watch.
  if (!mFrameWatched || !mWindowed || Frame() == mPlacedFrame) return false;
  mFrameWatched = false;
  return true;
}

const platform::FrameExtents& WindowWin32::Frame() const {
  // A fullscreen window has no frame to tell, and one without a window manager has none:
  // the last frame seen while windowed stays the best guess for the next windowed size.
  platform::FrameExtents now;
  if (mHandle && mHandle->Frame(now)) mFrame = now;
  return mFrame;
}

platform::WindowPlacement WindowWin32::ClientPlacement(bool fullscreen, const WindowPosition& position,
                                                       const WindowSize& size) const {
  // Fullscreen takes the rectangle as given, with no frame subtracted.
  if (fullscreen) return platform::WindowPlacement{true, position.x, position.y, size.width, size.height};
  const platform::FrameExtents& frame = Frame();
  // For example, outer (100, 100) at 800x600 with frame left 10, right 10, top 30 and bottom 10
  // gives a client at (110, 130) of 780x560.
  return platform::WindowPlacement{false, position.x + frame.left, position.y + frame.top,
                                   size.width - frame.left - frame.right, size.height - frame.top - frame.bottom};
}

WindowSize WindowWin32::ClientToWindowSize(const WindowSize& clientSize) const {
  const platform::FrameExtents& frame = Frame();
  return WindowSize{clientSize.width + frame.left + frame.right, clientSize.height + frame.top + frame.bottom};
}

WindowSize WindowWin32::GetDrawableSize() const {
  WindowSize size;
  if (!mHandle || !mHandle->DrawableSize(size.width, size.height)) return WindowSize{};
  return size;
}

int WindowWin32::GetMonitorIndex() const { return mHandle ? mHandle->MonitorIndex() : -1; }

// Falls back to the requested size until a size message reports a positive width.
WindowSize WindowWin32::GetClientSize() const { return mClientSize.width > 0 ? mClientSize : mSize; }

void WindowWin32::SetIcon(const platform::IconImage& icon) {
  if (mHandle) mHandle->SetIcon(icon);
}

}  // namespace app
