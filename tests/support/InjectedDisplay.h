#pragma once
// SDL windows on monitors that the test makes up. SDL's offscreen driver has one 1024 x 768
// display of its own, and a fullscreen window there is 1024 x 768 whatever the test's
// monitor says; here a window's drawable has the size it was made or placed with, as a
// desktop of the test's monitors would give it. Everything else is SDL's.

#include <map>
#include <vector>

#include "Platform/Window/Window.h"

namespace test {

class InjectedDisplaySystem final : public platform::WindowSystem {
 public:
  explicit InjectedDisplaySystem(std::vector<platform::MonitorRecord> injected = {}) : monitors(std::move(injected)) {}

  bool Open(platform::Window& window, const platform::WindowParams& params, std::string& error) override {
    if (!Sdl().Open(window, params, error)) return false;
    mSizes[&window] = {params.placement.width, params.placement.height};
    return true;
  }
  void Close(platform::Window& window) override {
    mSizes.erase(&window);
    Sdl().Close(window);
  }
  void Show(platform::Window& window) override { Sdl().Show(window); }
  void Place(platform::Window& window, const platform::WindowPlacement& placement) override {
    mSizes[&window] = {placement.width, placement.height};
    Sdl().Place(window, placement);
  }
  void Raise(platform::Window& window) override { Sdl().Raise(window); }
  void Poll() override { Sdl().Poll(); }
  std::vector<platform::MonitorRecord> Monitors() override { return monitors; }
  void DefaultProc(platform::Window& window, const platform::Message& message) override {
    Sdl().DefaultProc(window, message);
  }
  bool DrawableSize(platform::Window& window, std::int32_t& width, std::int32_t& height) override {
    auto it = mSizes.find(&window);
    if (it == mSizes.end()) return false;
    width = it->second.first;
    height = it->second.second;
    return true;
  }
  int MonitorOf(platform::Window& /*window*/) override { return 0; }
  bool Frame(platform::Window& /*window*/, platform::FrameExtents& /*out*/) override { return false; }
  void SetIcon(platform::Window& window, const platform::IconImage& icon) override { Sdl().SetIcon(window, icon); }

  std::vector<platform::MonitorRecord> monitors;

 private:
  static platform::WindowSystem& Sdl() { return platform::WindowSystem::Sdl(); }

  std::map<const platform::Window*, std::pair<std::int32_t, std::int32_t>> mSizes;
};

}  // namespace test
