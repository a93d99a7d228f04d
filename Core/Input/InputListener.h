#pragma once

#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Math/Vector2.h"

namespace input {

// One point of a touch event.
struct TouchPoint {
  std::int32_t id = 0;
  float x = 0.0f;
  float y = 0.0f;
};

// Receives the keyboard and mouse events of the input back end. Points are in design
// coordinates; buttons are 1 (left) and 3 (right). Every operation returns QS_OK to go on.
class InputListener {
 public:
  virtual ~InputListener() = default;

  virtual QSResultEnum OnMouseDown(math::Vector2* point, int button) = 0;
  virtual QSResultEnum OnMouseUp(math::Vector2* point, int button) = 0;
  virtual QSResultEnum OnMouseDoubleClick(math::Vector2* point, int button) = 0;
  virtual QSResultEnum OnMouseMove(math::Vector2* point) = 0;
  // A move while a button is pressed.
  virtual QSResultEnum OnMouseDrag(math::Vector2* point) = 0;
  // delta: 120 per notch, positive when the wheel turns away from the user.
  virtual QSResultEnum OnMouseWheel(math::Vector2* point, int delta) = 0;
  // code: the engine key code (0 for keys without one).
  virtual QSResultEnum OnKeyDown(int code) = 0;
  virtual QSResultEnum OnKeyUp(int code) = 0;
  // One whole code point of text.
  virtual QSResultEnum OnChar(wchar_t character) = 0;
  // Touch events; the back end never produces them, callers may forward their own.
  virtual QSResultEnum OnTouchDown(const TouchPoint* points, int count) = 0;
  virtual QSResultEnum OnTouchMove(const TouchPoint* points, int count) = 0;
  virtual QSResultEnum OnTouchUp(const TouchPoint* points, int count) = 0;
  // A spare event with two values; nothing produces it.
  virtual QSResultEnum OnReservedEvent(std::int32_t first, std::int32_t second) = 0;
};

}  // namespace input
