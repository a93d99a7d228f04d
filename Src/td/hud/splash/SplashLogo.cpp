/*
 * Steps a splash logo through fade in, hold and fade out by frame time, and gives the opacity of
 * the black overlay for the current phase.
 */
#include "Src/td/hud/splash/SplashLogo.h"

#include <algorithm>

void SplashLogo::advance(float dt) {
  clock += dt;
  switch (phase) {
    case kFadingIn:
      if (clock > kFadeInTime) {
        phase = kHolding;
        clock = 0.0f;
      }
      break;
    case kHolding:
      if (clock > kHoldTime) {
        phase = kFadingOut;
        clock = 0.0f;
      }
      break;
    case kFadingOut:
      if (clock > kFadeOutTime) {
        phase = kDone;
        clock = 0.0f;
      }
      break;
    default:
      break;
  }
}

float SplashLogo::blackAlpha() const {
  switch (phase) {
    case kFadingIn:
      // The black fades at twice the clock rate, so it reaches 0 at 0.5 s, the fade-in time; for
      // example, clock 0.25 gives 0.5.
      return std::clamp(1.0f - 2.0f * clock, 0.0f, 1.0f);
    case kFadingOut:
      return std::clamp(2.0f * clock, 0.0f, 1.0f);
    default:
      return 0.0f;
  }
}
