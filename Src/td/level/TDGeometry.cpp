/*
 * Implements the shared float helpers: a point on a quadratic Bezier curve, the straight-line
 * distance and a fade step clamped to [0, 1].
 */
#include "Src/td/level/TDGeometry.h"

#include <cmath>

math::Vector2 bezierPoint(const math::Vector2& start, const math::Vector2& control, const math::Vector2& end,
                          float t) {
  const float u = 1.0f - t;
  // The three weights always sum to 1; at t = 0.5 they are 0.25, 0.5 and 0.25.
  const float a = u * u;
  const float b = 2.0f * t * u;
  const float c = t * t;
  return {a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y};
}

float distance(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

void stepFade(float& alpha, float& rate, float dt) {
  // A rate of 0 marks a finished fade, and the alpha stays where it is.
  if (rate == 0.0f) return;
  alpha += rate * dt;
  if (alpha > 1.0f) {
    alpha = 1.0f;
    rate = 0.0f;
  } else if (alpha < 0.0f) {
    alpha = 0.0f;
    rate = 0.0f;
  }
}
