#pragma once
// A window system for tests: no native windows, messages come only from the test (through
// PostMessage), and every operation on a window is recorded. It also supplies the monitors.
// Unlike SDL it releases no key when the focus goes, so a key held across a focus change
// stays held in the snapshot. A window's drawable has the size it was last made or placed
// with, until a test says otherwise (a window manager resizing it or refusing a placement).

#include <map>
#include <vector>

#include "Platform/Window/Window.h"

namespace platform {

class ScriptedWindowSystem : public WindowSystem {
 public:
  struct WindowRecord {
    std::string title;
    WindowPlacement created;                // as asked at creation
    std::vector<WindowPlacement> placements;  // every later Place, in order
    bool open = false;
    bool shown = false;
    int raised = 0;
    std::int32_t drawableWidth = 0;
    std::int32_t drawableHeight = 0;
    IconImage icon;  // the last one set
  };

  bool Open(Window& window, const WindowParams& params, std::string& error) override;
  void Close(Window& window) override;
  void Show(Window& window) override;
  void Place(Window& window, const WindowPlacement& placement) override;
  void Raise(Window& window) override;
  void Poll() override {}
  std::vector<MonitorRecord> Monitors() override { return monitors; }
  int RefreshRate(const Window& /*window*/) override { return refreshRate; }
  void DefaultProc(Window& window, const Message& message) override;
  bool DrawableSize(Window& window, std::int32_t& width, std::int32_t& height) override;
  int MonitorOf(Window& /*window*/) override { return monitorOfWindows; }
  bool Frame(Window& window, FrameExtents& out) override;
  void SetIcon(Window& window, const IconImage& icon) override { mRecords[&window].icon = icon; }

  // As a window manager that gave the window another size than asked.
  void SetDrawableSize(const Window* window, std::int32_t width, std::int32_t height);

  // The display goes away: runs the display-lost handler (the program goes on).
  void LoseDisplay() { RunDisplayLostHandler(); }

  // The record of a window made by this system; null when it made none such.
  const WindowRecord* Record(const Window* window) const;

  std::vector<MonitorRecord> monitors;
  bool failOpen = false;                // Open fails while set
  int refreshRate = 0;                  // of every window's display
  std::vector<Message> defaultHandled;  // messages left to the system, in order
  int monitorOfWindows = 0;              // the display every window is on
  // The frame of windowed windows; none while `framed` is false.
  bool framed = false;
  FrameExtents frame;

 private:
  std::map<const Window*, WindowRecord> mRecords;
};

}  // namespace platform
