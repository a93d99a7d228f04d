/*
 * Builds a slider from a layered image and maps between the knob's x and the slider's value. Init
 * wires the control as its own layer, widget listener and hit-test listener, loads the bar, frame
 * and knob, then derives the knob's travel mMinX..mMaxX from their widths. A press goes through
 * PrepareCapture, then OnCapturedMouseDrag and OnCapturedMouseUp; a press off the knob starts a
 * glide that OnUpdate advances each frame. PlaceKnob moves the holder, trims the bar's fill and
 * moves the sparkle together.
 */
#include "Src/td/options/TamselSlider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/Math/MoveTowards.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Framework/App/GameApplication.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/ParticlesLayer.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/TrapHitTestListener.h"
#include "Src/td/options/SliderLayer.h"

namespace {

// Recursion reaches the root first, then each layer applies ParentToLocal on the way back, so the
// result ends in target's own space.
math::Vector3 RootToLocal(const layer::Layer* target, const math::Vector3& point) {
  if (!target) return point;
  return target->ParentToLocal(RootToLocal(target->GetParent(), point));
}

}  // namespace

// The hit-test base starts with no widget; it is pointed at this control in the body.
TamselSlider::TamselSlider() : widget::WidgetHitTestListener(nullptr) {
  SetWidget(this);
  SetPartCount(3);
}

TamselSlider::~TamselSlider() {
  // The knob leaves its holder before the holder (a part) goes.
  mKnob.reset();
}

// Uses mRender when it is set, otherwise the application's render. With no application the result
// is null, which makes LoadBar and LoadKnob fail.
render::Render* TamselSlider::RenderToUse() const {
  if (mRender) return mRender;
  framework::GameApplication* application = framework::GetGameApplication();
  return application ? application->GetRender() : nullptr;
}

QSResultEnum TamselSlider::Init(file::ImageContainer* folder, const std::wstring& bar, const std::wstring& knob,
                                const std::wstring& frame) {
  auto* hits = static_cast<widget::WidgetHitTestListener*>(this);
  SetLayer(this, false, false);
  widget::Widget::SetListener(this, false);
  gui::GameControlHelper::Init(folder, this, hits, nullptr, false);
  layer::Layer::SetListener(hits);
  if (const QSResultEnum result = LoadBar(bar); result != QS_OK) return result;
  if (const QSResultEnum result = LoadPart(1, frame); result != QS_OK) return result;
  if (const QSResultEnum result = LoadKnob(knob); result != QS_OK) return result;
  CenterParts();
  // The frame's presses go to the trap listener instead of this slider's hit-test listener, so
  // they start no glide.
  if (layer::ImageLayer* part = GetPart(1)) part->layer::Layer::SetListener(GetTrapListener());

  // Without a bar, mBarX and mBarWidth stay 0, so the travel collapses to mMinX.
  if (mBar) mBarX = mBar->GetPosition().x;
  const float knobWidth = mKnob && mKnob->GetImage() ? static_cast<float>(mKnob->GetImage()->GetWidth()) : 0.0f;
  mHalfKnob = knobWidth / 2.0f;
  // Example: bar at x 10 and 200 wide, knob 20 wide, gives mHalfKnob 10, mMinX 20 and mMaxX = 20 +
  // 200 - 20 - 2 = 198.
  mMinX = mHalfKnob + mBarX;
  // A bar no wider than the knob leaves the knob no room: it stays at the minimum.
  mMaxX = std::max(mMinX, mMinX + mBarWidth - knobWidth - 2.0f);

  AddSparkle();
  return SetValue(GetMaximum(), true);
}

QSResultEnum TamselSlider::LoadBar(const std::wstring& entry) {
  if (entry.empty()) return QS_OK;
  render::Render* render = RenderToUse();
  base::ImageInfo info;
  std::unique_ptr<render::Image> image;
  // A missing render, a failed create or a null image logs the entry and fails Init.
  if (!render || render->CreateImage(entry, mFolder, image, &info) != QS_OK || !image) {
    QS_LOG(L"slider: no bar image %s\n") << entry;
    return QS_FAIL;
  }
  mBarWidth = static_cast<float>(image->GetWidth());
  mBarHeight = static_cast<float>(image->GetHeight());
  auto layer = std::make_unique<SliderLayer>();
  // The source rectangle starts as the full bar; PlaceKnob later narrows only its width.
  layer->SetSourceRect(0.0f, 0.0f, mBarWidth, mBarHeight);
  layer->SetImage(std::move(image));
  layer->SetPosition(static_cast<float>(info.rect.x), static_cast<float>(info.rect.y));
  layer->layer::Layer::SetListener(static_cast<widget::WidgetHitTestListener*>(this));
  mBar = layer.get();
  return SetPart(0, std::move(layer), info.rect);
}

QSResultEnum TamselSlider::LoadKnob(const std::wstring& entry) {
  if (entry.empty()) return QS_OK;
  render::Render* render = RenderToUse();
  base::ImageInfo info;
  std::unique_ptr<render::Image> image;
  if (!render || render->CreateImage(entry, mFolder, image, &info) != QS_OK || !image) {
    QS_LOG(L"slider: no knob image %s\n") << entry;
    return QS_FAIL;
  }
  const float x = static_cast<float>(info.rect.x), y = static_cast<float>(info.rect.y);
  const float w = static_cast<float>(info.rect.width), h = static_cast<float>(info.rect.height);
  mKnob = std::make_unique<layer::ImageLayer>();
  mKnob->SetImage(std::move(image));
  mKnob->SetPosition(2.0f - w / 2.0f, -h / 2.0f);
  mKnob->layer::Layer::SetListener(static_cast<widget::WidgetHitTestListener*>(this));
  // An image layer without an image: a plain holder that draws nothing itself.
  auto holder = std::make_unique<layer::ImageLayer>();
  holder->SetPosition(x + w / 2.0f - 2.0f, y + h / 2.0f);
  // mKnob, not the holder, owns the knob layer, which is why the destructor resets it first.
  holder->AddChild(mKnob.get());
  mHolder = holder.get();
  return SetPart(2, std::move(holder), info.rect);
}

void TamselSlider::AddSparkle() {
  const render::ParticleSystem* system = render::ParticleSystem::Existing();
  std::unique_ptr<render::ParticleEmitter> emitter = system ? system->CreateEmitter(kSparkle) : nullptr;
  if (!emitter) return;  // no sparkle without the effect
  emitter->SetLoopMode(1);
  mEmitter = emitter.get();
  auto layer = std::make_unique<layer::ParticlesLayer>();
  layer->SetParticles(std::move(emitter));
  mSparkle = layer.get();
  // Added hit-ignored, so the sparkle never takes a press from the bar or knob.
  AddLayer(std::move(layer), gui::HitIgnored);
}

// Linear map from value to knob x. Example: min 0, max 100, value 25, mMinX 20 and mMaxX 198 give
// 20 + 178 × 0.25 = 64.5. An empty value span puts the knob at mMinX.
float TamselSlider::KnobXOf(float value) const {
  const float span = GetMaximum() - GetMinimum();
  const float share = span != 0.0f ? (value - GetMinimum()) / span : 0.0f;
  return mMinX + (mMaxX - mMinX) * share;
}

// Inverse of KnobXOf: x 64.5 gives back 25. x is not clamped, so callers clamp it first. The
// negated test also catches a NaN range.
float TamselSlider::ValueOf(float x) const {
  const float range = mMaxX - mMinX;
  if (!(range > 0.0f)) return GetValue();
  return GetMinimum() + (GetMaximum() - GetMinimum()) * (x - mMinX) / range;
}

float TamselSlider::ClampKnobX(float x) const { return std::clamp(x, mMinX, mMaxX); }

// Without a holder, the knob counts as standing at the minimum.
float TamselSlider::GetKnobX() const { return mHolder ? mHolder->GetPosition().x : mMinX; }

void TamselSlider::PlaceKnob(float x) {
  if (mHolder) mHolder->SetPosition(x, mHolder->GetPosition().y);
  // The fill is the knob's centre less the bar's left edge, clamped to the bar's width. At mMinX
  // the fill is mHalfKnob wide.
  if (mBar) mBar->SetSourceRect(0.0f, 0.0f, std::clamp(x - mBarX, 0.0f, mBarWidth), mBarHeight);
  if (mEmitter) mEmitter->SetPosition({x, 0.0f}, 0);
}

void TamselSlider::UpdateKnob() { PlaceKnob(KnobXOf(GetValue())); }

math::Vector3 TamselSlider::PressPoint(const math::Vector3& point) const {
  if (const widget::FrameManager* manager = GetFrameManager()) {
    // With a frame manager, the last mouse position is converted from root space and point is not
    // used.
    const math::Vector2& mouse = manager->GetLastMousePosition();
    return RootToLocal(this, {mouse.x, mouse.y, 0.0f});
  }
  // Not shown: the point of a layer directly under the control, less its offset.
  const layer::Layer* at = currentLayer;
  math::Vector3 p = point;
  // Adds each layer's position from the hit layer up to this control; this undoes translations
  // only, not scale.
  for (; at && at != this; at = at->GetParent()) {
    p.x += at->GetPosition().x;
    p.y += at->GetPosition().y;
  }
  return p;
}

void TamselSlider::PrepareCapture(const math::Vector3& point, widget::MouseCapture& capture) {
  const math::Vector3 press = PressPoint(point);
  // currentLayer is the layer under the press. Only the knob itself counts as a grab; any other
  // layer starts a glide.
  const bool onKnob = mKnob && currentLayer == mKnob.get();
  mOffset = 0.0f;
  mAnimating = false;
  if (onKnob) {
    // Keeps the grab point relative to the knob's centre, so the knob does not jump under the
    // pointer.
    mOffset = press.x - GetKnobX();
  } else {
    mStart = GetKnobX();
    mTarget = ClampKnobX(press.x);
    // Example: knob at 64.5 and press at 164.5 give 100 px at 200 px/s, a 0.5 s glide.
    mDuration = std::fabs(mTarget - mStart) / kTrackSpeed;
    mElapsed = 0.0f;
    // A press where the knob already is has nothing to glide.
    mAnimating = mDuration > 0.0f;
  }
  mDragging = true;
  // Captures to this control with the converted press point, so later drag and release calls reach
  // these handlers.
  capture.widget = this;
  capture.layer = this;
  capture.point = press;
  capture.pointInParentSpace = 0;
}

QSResultEnum TamselSlider::OnCapturedMouseDrag(const widget::MouseCapture& capture, const math::Vector3& point) {
  // The base listener runs first; its failure skips this drag step.
  if (const QSResultEnum result = widget::WidgetListener::OnCapturedMouseDrag(capture, point); result != QS_OK) {
    return result;
  }
  const float x = ClampKnobX(point.x - mOffset);
  // During a glide, a drag only moves the glide's end; OnUpdate keeps placing the knob and setting
  // the value.
  if (mAnimating) {
    mTarget = x;
    return QS_OK;
  }
  PlaceKnob(x);
  // Drags report through SetDragValue; the release commits through SetValue.
  return SetDragValue(ValueOf(x), false);
}

QSResultEnum TamselSlider::OnCapturedMouseUp(const widget::MouseCapture& capture, const math::Vector3& point,
                                             int button) {
  // The base release's error is kept over the SetValue result.
  const QSResultEnum released = widget::WidgetListener::OnCapturedMouseUp(capture, point, button);
  QSResultEnum result = released;
  // A release during a glide leaves the value to OnUpdate. Because mDragging is cleared below, the
  // glide's end calls SetValue.
  if (mDragging && !mAnimating) {
    const float x = ClampKnobX(point.x - mOffset);
    PlaceKnob(x);
    const QSResultEnum set = SetValue(ValueOf(x), false);
    if (result == QS_OK) result = set;
  }
  mDragging = false;
  return result;
}

QSResultEnum TamselSlider::OnUpdate(float dt) {
  if (mEmitter) {
    mEmitter->Update(dt);
    // The sparkle plays while the slider is hovered, captured or gliding, and is set to finishing
    // otherwise. The state is written only when it changes.
    const int state = IsHovered() || IsCaptured() || mAnimating ? render::ParticleEmitter::StatePlaying
                                                                : render::ParticleEmitter::StateFinishing;
    if (mEmitter->GetState() != state) mEmitter->SetState(state);
  }
  // The knob presses in only during a direct drag, not during a glide. A full press scales the
  // holder to 0.95.
  math::MoveTowards(mPress, kPressSpeed * dt, mDragging && !mAnimating ? 1.0f : 0.0f);
  if (mHolder) {
    const float s = 1.0f - mPress * 0.05f;
    const math::Vector3& scale = mHolder->GetScale();
    if (scale.x != s || scale.y != s) mHolder->SetScale(s, s);
  }
  if (!mAnimating) return QS_OK;
  // mElapsed advances by dt but stops at mDuration, so the end test below is met exactly.
  math::MoveTowards(mElapsed, dt, mDuration);
  if (mElapsed >= mDuration) {
    mAnimating = false;
    PlaceKnob(mTarget);
    const float value = ValueOf(mTarget);
    // The glide's end sets a drag value while the button is still held, and the final value after
    // release.
    return mDragging ? SetDragValue(value, false) : SetValue(value, false);
  }
  // Cosine ease: for a glide from 64.5 to 164.5, a quarter of the time gives eased ≈ 0.146 and x ≈
  // 79.1.
  const float eased = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * mElapsed / mDuration);
  const float x = mStart + (mTarget - mStart) * eased;
  PlaceKnob(x);
  return SetDragValue(ValueOf(x), false);
}
