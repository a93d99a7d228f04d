/*
 * Drives the window task against a scripted window system: closing it through the real main loop,
 * Alt+Enter handling, activation callbacks, position memory across mode switches, mode switches
 * that change nothing, a refused creation, and the single-instance guard. Most cases use the
 * ScriptedWindowTest fixture, whose `window`, `system`, `input`, `listener` and `fakeSystem`
 * persist across the steps of one test. In these cases `Send` feeds messages to that window and
 * `Record()` exposes what the scripted system saw, such as the placements. State carries from step
 * to step, so the tables' expected values are cumulative and their order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Core/App/Application.h"
#include "Core/App/Win32/WinMain.h"
#include "Core/Base/Encoding.h"
#include "Core/File/UserDataFileContainer.h"
#include "Platform/Window/InstanceGuard.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGame.h"

namespace {

using platform::MouseButton;
using platform::MessageType;
namespace vk = platform::vk;
namespace msg = test::msg;

using WindowWin32Test = test::ScriptedWindowTest;

// Counts exact matches only, so one kind of listener line can be counted while other recorded
// events are ignored.
int Count(const std::vector<std::string>& events, const std::string& event) {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// Runs the whole WinMain path with a game factory. The window is created with the guard switched
// off (`false` in the options), so no user folder is needed.
TEST(WindowWin32CloseTest, CloseFinishesThenTheNextUpdateDestroysAndTheLoopEndsWithExitCode0) {
  // The window state seen after each iteration of the main loop.
  struct Seen {
    // The three stages of a close, recorded after every loop iteration, so the vector shows in
    // which iteration each one changed.
    bool finishRequested;
    bool finished;
    bool open;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of Seen.
    bool operator==(const Seen&) const = default;
  };
  struct CloseApplication : app::Application {
    CloseApplication(platform::ScriptedWindowSystem& system, test::CountingWindow& window)
        : Application(true, false), mSystem(system), mWindow(window) {}
    QSResultEnum Init() override {
      // A refused Create becomes Init's own result.
      if (QSResultEnum r = mWindow.Create({0, 0}, {640, 480}, true, L"Game", {&mSystem, false}); r != QS_OK) return r;
      AddChild(&mWindow);
      platform::Message close;
      close.window = mWindow.GetHandle();
      close.type = MessageType::Close;
      // Posted before the loop starts, so the first iteration's pump already finds the close.
      platform::PostMessage(close);
      return QS_OK;
    }
    QSResultEnum OnUpdate(float dt) override {
      // The base update runs first, so each entry shows the window after its update in that same
      // iteration.
      QSResultEnum r = Application::OnUpdate(dt);
      seen->push_back({mWindow.IsFinishRequested(), mWindow.IsFinished(), mWindow.GetHandle()->IsOpen()});
      return r;
    }
    // Set by the factory to the local vector, which WinMain's return leaves still in scope.
    std::vector<Seen>* seen = nullptr;
    platform::ScriptedWindowSystem& mSystem;
    test::CountingWindow& mWindow;
  };

  // Declared first, so it is destroyed after everything declared below it.
  test::FakeSystem fakeSystem;
  platform::ScriptedWindowSystem system;
  test::RecordingInputListener listener;
  input::InputWin32 input(&listener, nullptr);
  test::CountingWindow window(&input);
  std::vector<Seen> seen;
  test::SetGameFactory([&] {
    auto* application = new CloseApplication(system, window);
    application->seen = &seen;
    return application;
  });

  const int exitCode = app::WinMain();
  // Cleared so that no later game construction uses this lambda, whose captures are locals of this
  // test.
  test::SetGameFactory(nullptr);

  EXPECT_EQ(exitCode, 0);
  // 1: the application pumps the close, which only requests it. 2: the window's update
  // destroys the window, the destroy finishes the task, and the loop ends.
  EXPECT_EQ(seen, (std::vector<Seen>{{true, false, true}, {true, true, false}}));
  // The scripted system keeps a window's record after the close, so its `open` flag can still be
  // read here.
  EXPECT_FALSE(system.Record(window.GetHandle())->open);
}

TEST_F(WindowWin32Test, AltEnterRequestsTheSwitchAndTheEnterGoesNowhereElse) {
  struct Case {
    const char* name;
    std::vector<platform::Message> messages;
    int requests;        // Alt+Enter requests seen
    int enterKeyDowns;   // Return key-downs that reached the input back end
    int enterDefaults;   // Return key-downs left to the system
  };
  const platform::Message altDown = msg::KeyDown(vk::Menu, vk::LMenu);
  const platform::Message altUp = msg::KeyUp(vk::Menu, vk::LMenu);
  const platform::Message enter = msg::KeyDown(vk::Return);
  // In the third case Alt stays held. The first Enter becomes the single request. The second
  // Enter, after its key-up, is not a request, and it reaches both the input back end and the
  // default handling: hence 1, 1, 1.
  const Case cases[] = {
      {"Alt then Enter", {altDown, enter}, 1, 0, 0},
      {"Enter alone", {enter}, 0, 1, 1},
      {"a second Enter without pressing Alt again", {altDown, enter, msg::KeyUp(vk::Return), enter}, 1, 1, 1},
      {"Alt released before Enter", {altDown, altUp, enter}, 0, 1, 1},
      // The scripted source sends no key-up when the focus goes, as Win32 does not: Alt
      // released in another window stays held here.
      {"Alt released in another window", {altDown, msg::Activate(false), msg::Activate(true), enter}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.events.clear();
    system.defaultHandled.clear();
    int requests = 0;
    for (const platform::Message& m : c.messages) {
      Send({m});
      if (window.AltEnterRequested()) ++requests;
      // Cleared after every message, so one request is never counted again for a later message.
      window.ClearAltEnterRequest();
    }
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(Count(listener.events, "key down 271"), c.enterKeyDowns);
    EXPECT_EQ(std::count_if(system.defaultHandled.begin(), system.defaultHandled.end(),
                            [](const platform::Message& m) { return m.type == MessageType::KeyDown && m.key == vk::Return; }),
              c.enterDefaults);
    // Releasing Alt and Return resets the held keys, so each case starts with nothing held.
    Send({altUp, msg::KeyUp(vk::Return)});  // every key up again for the next case
    window.ClearAltEnterRequest();
  }
}

// Counts are cumulative across steps. A second minimise adds no deactivation, and restoring
// without focus adds no activation. Only "focus back" then adds one. Activation therefore needs
// both focus and a non-minimised window, and each callback fires only on a change of that state.
TEST_F(WindowWin32Test, ActivationCallbacksFollowFocusAndMinimisedState) {
  struct Step {
    const char* name;
    platform::Message message;
    int activations;
    int deactivations;
  };
  const Step steps[] = {
      {"minimise", msg::Size(true), 0, 1},
      {"minimised again", msg::Size(true), 0, 1},
      {"restore", msg::Size(false), 1, 1},
      {"focus while active", msg::Activate(true), 1, 1},
      {"focus lost", msg::Activate(false), 1, 2},
      {"restore while without focus", msg::Size(false), 1, 2},
      {"focus back", msg::Activate(true), 2, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Send({step.message});
    EXPECT_EQ(window.activations, step.activations);
    EXPECT_EQ(window.deactivations, step.deactivations);
  }
}

TEST_F(WindowWin32Test, OnlyAWindowedNormalWindowRemembersItsPosition) {
  // The starting position comes from the fixture's window creation.
  EXPECT_EQ(window.GetPosition(), (app::WindowPosition{40, 30}));
  Send({msg::Moved(100, 50, true)});
  EXPECT_EQ(window.GetPosition(), (app::WindowPosition{100, 50}));
  // A move flagged as not normal (the third argument false) leaves the remembered position
  // unchanged.
  Send({msg::Moved(-32000, -32000, false)});  // minimised
  EXPECT_EQ(window.GetPosition(), (app::WindowPosition{100, 50}));

  ASSERT_EQ(window.SwitchWindowMode({1024, 768}, false), QS_OK);
  // Moves while fullscreen are not remembered either.
  Send({msg::Moved(0, 0, true)});
  EXPECT_EQ(window.GetPosition(), (app::WindowPosition{100, 50}));

  // Back to windowed: at the remembered position, with the new size.
  ASSERT_EQ(window.SwitchWindowMode({800, 600}, true), QS_OK);
  // One placement for going fullscreen and one for coming back. The back placement reuses the
  // windowed position remembered before the switch.
  ASSERT_EQ(Record().placements.size(), 2u);
  const platform::WindowPlacement& back = Record().placements.back();
  EXPECT_FALSE(back.fullscreen);
  EXPECT_EQ((app::WindowPosition{back.x, back.y}), (app::WindowPosition{100, 50}));
  EXPECT_EQ((app::WindowSize{back.width, back.height}), (app::WindowSize{800, 600}));
  EXPECT_TRUE(Record().placements.front().fullscreen);
}

// A placement is recorded only when the size or the mode differs from the current one. The
// repeated rows must leave the count where it was.
TEST_F(WindowWin32Test, SwitchWindowModeChangesNothingForTheCurrentModeAndSize) {
  struct Case {
    app::WindowSize size;
    bool windowed;
    std::size_t placements;  // after this call
  };
  const Case cases[] = {
      {{800, 600}, true, 0},    // as created
      {{1024, 768}, true, 1},   // new size
      {{1024, 768}, true, 1},   // the same again
      {{1024, 768}, false, 2},  // new mode
      {{1024, 768}, false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window.SwitchWindowMode(c.size, c.windowed), QS_OK);
    EXPECT_EQ(Record().placements.size(), c.placements);
    EXPECT_EQ(window.IsWindowed(), c.windowed);
    EXPECT_EQ(window.GetSize(), c.size);
  }
  // Under the scripted system the window size equals the client size, with nothing added for a
  // frame.
  EXPECT_EQ(window.ClientToWindowSize({640, 480}), (app::WindowSize{640, 480}));
}

TEST_F(WindowWin32Test, CreateThatCannotMakeTheWindowFailsWithALogLine) {
  platform::ScriptedWindowSystem refusing;
  // The scripted system is told to refuse opening the window.
  refusing.failOpen = true;
  test::CountingWindow other(&input);
  EXPECT_EQ(other.Create({0, 0}, {800, 600}, true, L"Game", {&refusing, false}), QS_FAIL);
  EXPECT_EQ(other.GetHandle(), nullptr);
  EXPECT_FALSE(other.IsCreated());
  // A refused open is a plain failure, not the single-instance case.
  EXPECT_FALSE(other.RaisedOtherInstance());
  EXPECT_EQ(other.created, 0);
  EXPECT_NE(fakeSystem.debugOutput.find("cannot create the window"), std::string::npos);
  // Its update does nothing rather than touch a missing window.
  EXPECT_EQ(other.Update(0.016f), QS_OK);
}

TEST_F(WindowWin32Test, ASecondInstanceOnTheSameUserFolderRaisesTheFirstAndStops) {
  test::TempDir dir;
  // The guard is tied to the user data root, set here to a fresh temporary folder, so both windows
  // below share one guard.
  file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir.Path(), base::EncodingUtf8));

  test::CountingWindow first(&input);
  ASSERT_EQ(first.Create({0, 0}, {800, 600}, true, L"Game", {&system, true}), QS_OK);
  test::CountingWindow second(&input);
  // Only the guarded second window fails. It reports that it raised the first window and logs why.
  EXPECT_EQ(second.Create({0, 0}, {800, 600}, true, L"Game", {&system, true}), QS_FAIL);
  EXPECT_TRUE(second.RaisedOtherInstance());
  EXPECT_EQ(second.GetHandle(), nullptr);
  EXPECT_NE(fakeSystem.debugOutput.find("another instance is running"), std::string::npos);

  // The first one hears of it when it pumps, and restores and raises its window once.
  EXPECT_EQ(system.Record(first.GetHandle())->raised, 0);
  first.Update(0.016f);
  first.Update(0.016f);
  // Two pumps give a single raise: the request is consumed by the first one.
  EXPECT_EQ(system.Record(first.GetHandle())->raised, 1);

  // Switched off, the guard lets a test window run beside it.
  test::CountingWindow unguarded(&input);
  // The `false` option skips the guard, so this window opens even while `first` holds it.
  EXPECT_EQ(unguarded.Create({0, 0}, {800, 600}, true, L"Game", {&system, false}), QS_OK);
}

TEST_F(WindowWin32Test, TheGuardIsReleasedWithTheWindow) {
  test::TempDir dir;
  file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir.Path(), base::EncodingUtf8));
  {
    test::CountingWindow first(&input);
    // The scope ends here, and destroying `first` releases the guard.
    ASSERT_EQ(first.Create({0, 0}, {800, 600}, true, L"Game", {&system, true}), QS_OK);
  }
  test::CountingWindow next(&input);
  EXPECT_EQ(next.Create({0, 0}, {800, 600}, true, L"Game", {&system, true}), QS_OK);
  // The guard is free again, so nothing is raised and the create succeeds.
  EXPECT_FALSE(next.RaisedOtherInstance());
}

}  // namespace
