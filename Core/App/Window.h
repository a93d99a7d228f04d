#pragma once

#include "Core/App/Win32/WindowWin32.h"

namespace app {

// The window with its client size as the frame loop reads it.
class Window : public WindowWin32 {
 public:
  using WindowWin32::WindowWin32;

  virtual std::int32_t GetWidth() const { return GetClientSize().width; }
  virtual std::int32_t GetHeight() const { return GetClientSize().height; }
};

}  // namespace app
