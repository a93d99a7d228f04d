#pragma once
// One logo of the splash screens: its picture and where it is in its fade in, hold and fade
// out.

#include <memory>

#include "Core/Render/Image.h"

struct SplashLogo {
  enum Phase { kFadingIn = 0, kHolding = 1, kFadingOut = 2, kDone = 3 };
  static constexpr float kFadeInTime = 0.5f;
  static constexpr float kHoldTime = 1.5f;
  static constexpr float kFadeOutTime = 0.5f;

  // Adds dt to the clock; a phase ends on the first frame its clock passes the phase's time,
  // and the next one starts from 0 (the rest of that frame is not carried over).
  void advance(float dt);
  // The opacity of the black drawn over the logo: 1 down to 0 while fading in, 0 up to 1 while
  // fading out, none otherwise; never outside [0, 1], whatever frame time pushed the clock.
  float blackAlpha() const;
  bool done() const { return phase == kDone; }

  std::unique_ptr<render::Image> image;
  int phase = kFadingIn;
  float clock = 0.0f;
};
