#pragma once
// Plane geometry and small steps shared by the level, its units, towers and drawing. All in
// 32-bit floats: units walk by these values, so they must come out the same everywhere.

#include "Core/Math/Vector2.h"

// The quadratic Bezier curve through `control`: (1 - t)^2 start + 2t(1 - t) control + t^2 end.
math::Vector2 bezierPoint(const math::Vector2& start, const math::Vector2& control, const math::Vector2& end,
                          float t);

// sqrt((x2 - x1)^2 + (y2 - y1)^2).
float distance(float x1, float y1, float x2, float y2);

// A fade in or out: alpha moves by rate x dt; at 0 or 1 it stops there and the rate becomes 0.
void stepFade(float& alpha, float& rate, float dt);
