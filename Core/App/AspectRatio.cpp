#include "Core/App/AspectRatio.h"

namespace app {

void AspectRatio::Set(std::uint32_t w, std::uint32_t h) {
  std::uint32_t a = w;
  std::uint32_t b = h;
  while (b != 0) {
    const std::uint32_t r = a % b;
    a = b;
    b = r;
  }
  // a is 0 only for (0, 0), which has no ratio to reduce.
  width = a ? w / a : 0;
  height = a ? h / a : 0;
}

}  // namespace app
