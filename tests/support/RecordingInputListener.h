/*
 * Turns input callbacks into comparable strings and supplies a coordinate converter for tests that
 * check mapped positions. Each handler builds one line, and `Add` appends it to the public
 * `events` vector and returns QS_OK, so no event is ever refused. Mouse lines end with the point
 * formatted by `At`, while touch and reserved events record only their kind. `ScalingConverter` is
 * independent of the listener and keeps no state beyond its constructor values.
 */
#pragma once
// An input listener that writes every event as one line of text, so a test compares the
// whole sequence at once: "down 1 @ 10,20", "key down 97", "char 97", ...

#include <string>
#include <vector>

#include "Core/Input/CoordConverter.h"
#include "Core/Input/InputListener.h"

namespace test {

class RecordingInputListener : public input::InputListener {
 public:
  std::vector<std::string> events;

  QSResultEnum OnMouseDown(math::Vector2* p, int button) override { return Add("down " + std::to_string(button) + At(p)); }
  QSResultEnum OnMouseUp(math::Vector2* p, int button) override { return Add("up " + std::to_string(button) + At(p)); }
  QSResultEnum OnMouseDoubleClick(math::Vector2* p, int button) override {
    return Add("double " + std::to_string(button) + At(p));
  }
  QSResultEnum OnMouseMove(math::Vector2* p) override { return Add("move" + At(p)); }
  QSResultEnum OnMouseDrag(math::Vector2* p) override { return Add("drag" + At(p)); }
  QSResultEnum OnMouseWheel(math::Vector2* p, int delta) override { return Add("wheel " + std::to_string(delta) + At(p)); }
  QSResultEnum OnKeyDown(int code) override { return Add("key down " + std::to_string(code)); }
  QSResultEnum OnKeyUp(int code) override { return Add("key up " + std::to_string(code)); }
  // The cast makes std::to_string print the character's code rather than the character itself,
  // e.g. 'a' gives "char 97".
  QSResultEnum OnChar(wchar_t c) override { return Add("char " + std::to_string(static_cast<long>(c))); }
  QSResultEnum OnTouchDown(const input::TouchPoint*, int) override { return Add("touch down"); }
  QSResultEnum OnTouchMove(const input::TouchPoint*, int) override { return Add("touch move"); }
  QSResultEnum OnTouchUp(const input::TouchPoint*, int) override { return Add("touch up"); }
  QSResultEnum OnReservedEvent(std::int32_t, std::int32_t) override { return Add("reserved"); }

 private:
  // std::to_string prints six decimals, so trailing zeros and then a bare point are cut: 10.5
  // gives "10.500000" and then "10.5", and 20.0 gives "20." and then "20". Zero gives "0." and
  // then "0", because the point stops the first cut.
  static std::string Number(float v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }
  // Expects a non-null point; both coordinates go through Number, so (10, 20) reads " @ 10,20".
  static std::string At(const math::Vector2* p) { return " @ " + Number(p->x) + "," + Number(p->y); }
  QSResultEnum Add(std::string event) {
    events.push_back(std::move(event));
    return QS_OK;
  }
};

// Window to design coordinates: (point + offset) * scale.
class ScalingConverter : public input::CoordConverter {
 public:
  ScalingConverter(float scale, math::Vector2 offset) : mScale(scale), mOffset(offset) {}
  math::Vector2& ScreenToGame(math::Vector2& out, const math::Vector2& in) override {
    // Offset is added before scaling, e.g. scale 2, offset (1, -1) and window point (10, 20) give
    // (22, 38).
    out = math::Vector2{(in.x + mOffset.x) * mScale, (in.y + mOffset.y) * mScale};
    return out;
  }
  // The rotation argument is ignored, so points are never rotated.
  math::Vector2& RotatePoint(math::Vector2& out, const math::Vector2& in, std::uint32_t) override {
    out = in;
    return out;
  }

 private:
  float mScale;
  math::Vector2 mOffset;
};

}  // namespace test
