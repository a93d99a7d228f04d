#pragma once
// The display fitting: for a windowed or fullscreen request on a monitor, the window
// placement, the back-buffer size, the part of the design space shown, the bars, the
// coordinate mapping back to design space, and the direct or off-screen drawing path.
// All aspect tests use reduced ratios in unsigned integer arithmetic.

#include <cstdint>

#include "Core/App/Win32/MonitorList.h"
#include "Core/Base/Result.h"
#include "Framework/App/DisplayParams.h"

namespace app {
class WindowWin32;
}
namespace render {
class Render;
}

namespace framework {

struct DisplayLayout {
  std::uint32_t designWidth = 0;
  std::uint32_t designHeight = 0;
  std::uint32_t contentWidth = 0;  // the centred band that must stay visible
  bool barsAllowed = true;          // else a wide screen stretches the content
};

// The first primary monitor, else the first; an empty list gives a virtual 1024 x 768
// monitor (logged), as the window system does when it reports none.
app::MonitorInfo ChooseMonitor(const app::MonitorList& monitors);

// Fills `out` and `fit`. `window` gives the outer size of a client size (null: the same).
// A monitor without a work area or a back buffer without area takes the design size
// instead (logged). QS_FAIL, with a log line, for a layout without area.
QSResultEnum FitDisplay(const DisplayLayout& layout, const app::MonitorInfo& monitor, bool windowed,
                        const app::WindowWin32* window, render::Render& render, DisplayParams& out,
                        DisplayFit& fit);

// The part of FitDisplay after the placement: fits the design space to the back buffer of
// `out.render` (its width, height and windowed flag as given) and fills the rest of `out`
// and `fit`. QS_FAIL, with a log line, for a layout or back buffer without area.
QSResultEnum FitBackBuffer(const DisplayLayout& layout, render::Render& render, DisplayParams& out, DisplayFit& fit);

}  // namespace framework
