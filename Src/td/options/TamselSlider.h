#pragma once
// A knob on a bar, from a layered image: part 0 the bar (filled up to the knob), part 1 the
// frame, part 2 the knob's holder. A press on the bar glides the knob there; the knob itself
// is dragged. A sparkle runs while the slider is hovered, held or gliding.

#include <memory>
#include <string>

#include "Framework/Gui/GameControl.h"
#include "Framework/Widget/Slider.h"
#include "Framework/Widget/WidgetHitTestListener.h"
#include "Framework/Widget/WidgetListener.h"

namespace file {
class ImageContainer;
}
namespace layer {
class ParticlesLayer;
}
namespace render {
class ParticleEmitter;
}
class SliderLayer;

class TamselSlider : public gui::GameControl,
                     public widget::Slider,
                     public widget::WidgetListener,
                     public widget::WidgetHitTestListener {
 public:
  static constexpr float kPressSpeed = 10.0f;   // per second
  static constexpr float kTrackSpeed = 200.0f;  // pixels per second
  static constexpr const char* kSparkle = "blik_1";

  TamselSlider();
  ~TamselSlider() override;

  // Empty bar or knob entries are left out. The value starts at the maximum.
  QSResultEnum Init(file::ImageContainer* folder, const std::wstring& bar, const std::wstring& knob,
                    const std::wstring& frame);

  // The knob's x in the control's space for a value, and back. A knob without room to move
  // (range 0) stands at the minimum and keeps the value.
  float KnobXOf(float value) const;
  float ValueOf(float x) const;
  float ClampKnobX(float x) const;

  void UpdateKnob() override;

  void PrepareCapture(const math::Vector3& point, widget::MouseCapture& capture) override;
  QSResultEnum OnCapturedMouseDrag(const widget::MouseCapture& capture, const math::Vector3& point) override;
  QSResultEnum OnCapturedMouseUp(const widget::MouseCapture& capture, const math::Vector3& point,
                                 int button) override;
  QSResultEnum OnUpdate(float dt) override;

  float GetKnobX() const;
  float GetMinKnobX() const { return mMinX; }
  float GetMaxKnobX() const { return mMaxX; }
  bool IsDragging() const { return mDragging; }
  bool IsAnimating() const { return mAnimating; }
  float GetPressValue() const { return mPress; }
  SliderLayer* GetBar() const { return mBar; }
  layer::ImageLayer* GetKnobHolder() const { return mHolder; }
  layer::ImageLayer* GetKnob() const { return mKnob.get(); }
  // Null without the sparkle effect.
  render::ParticleEmitter* GetSparkle() const { return mEmitter; }

 private:
  render::Render* RenderToUse() const;
  QSResultEnum LoadBar(const std::wstring& entry);
  QSResultEnum LoadKnob(const std::wstring& entry);
  void AddSparkle();
  void PlaceKnob(float x);
  // The press point in the control's space.
  math::Vector3 PressPoint(const math::Vector3& point) const;

  SliderLayer* mBar = nullptr;                // part 0
  layer::ImageLayer* mHolder = nullptr;       // part 2
  std::unique_ptr<layer::ImageLayer> mKnob;   // under the holder
  layer::ParticlesLayer* mSparkle = nullptr;  // kept by the helper
  render::ParticleEmitter* mEmitter = nullptr;  // owned by the sparkle layer
  float mBarX = 0.0f;
  float mBarWidth = 0.0f;
  float mBarHeight = 0.0f;
  float mMinX = 0.0f;
  float mMaxX = 0.0f;
  float mHalfKnob = 0.0f;
  float mPress = 0.0f;
  bool mDragging = false;
  bool mAnimating = false;
  float mOffset = 0.0f;
  float mStart = 0.0f;
  float mTarget = 0.0f;
  float mDuration = 0.0f;
  float mElapsed = 0.0f;
};
