#pragma once
// A draw is issued when the parameter object that holds it goes: drawing calls return one,
// and a caller may chain a translation, a scale or a 2D transform onto it, each step handing
// the pending draw to a new parameter. Exactly one draw happens per drawing call.

#include <cstdint>
#include <utility>

#include "Core/Math/Transform2D.h"
#include "Core/Math/Vector2.h"

namespace render {

struct VertexFormat;

// Moves the positions of `count` vertices by the parameter's own transform.
class DrawParam {
 public:
  virtual void TransformVertices(void* vertices, const VertexFormat& format, std::uint32_t count) = 0;
  virtual ~DrawParam() = default;
};

// Adds (dx, dy) to x and y of every position.
void TranslatePositions(void* vertices, const VertexFormat& format, std::uint32_t count, float dx, float dy);
// Applies the transform to x and y of every position.
void TransformPositions(void* vertices, const VertexFormat& format, std::uint32_t count,
                        math::Transform2D& transform);

struct TagUntransformed {};
struct TagTranslate2D {};
struct TagTransform2D {};

// What each tag adds to a parameter, and how it moves the vertices.
template <class Tag>
struct DrawTagData;

template <>
struct DrawTagData<TagUntransformed> {
  void Apply(void*, const VertexFormat&, std::uint32_t) {}
};

template <>
struct DrawTagData<TagTranslate2D> {
  math::Vector2 offset;
  void Apply(void* vertices, const VertexFormat& format, std::uint32_t count) {
    TranslatePositions(vertices, format, count, offset.x, offset.y);
  }
};

template <>
struct DrawTagData<TagTransform2D> {
  math::Transform2D transform;
  void Apply(void* vertices, const VertexFormat& format, std::uint32_t count) {
    TransformPositions(vertices, format, count, transform);
  }
};

// Which conversions a payload type offers (its static kConversions).
inline constexpr unsigned kConvertTranslate = 1;  // Translate; a translated one can Scale
inline constexpr unsigned kConvertScale = 2;      // Scale
inline constexpr unsigned kConvertScaleXY = 4;    // ScaleXY
inline constexpr unsigned kConvertTransform = 8;  // Transform

// A pending draw of payload P (which has `QSResultEnum Draw(DrawParam&)`). Move-only:
// moving hands the draw over.
template <class Tag, class P>
class DrawParamInterface : public DrawParam {
 public:
  explicit DrawParamInterface(P payload, DrawTagData<Tag> data = {})
      : mPending(true), mPayload(std::move(payload)), mData(std::move(data)) {}
  DrawParamInterface(DrawParamInterface&& other) noexcept
      : mPending(std::exchange(other.mPending, false)),
        mPayload(std::move(other.mPayload)),
        mData(std::move(other.mData)) {}
  DrawParamInterface(const DrawParamInterface&) = delete;
  DrawParamInterface& operator=(const DrawParamInterface&) = delete;
  DrawParamInterface& operator=(DrawParamInterface&&) = delete;
  // Issues the draw if this parameter still holds it; its result is dropped.
  ~DrawParamInterface() override {
    if (mPending) {
      mPending = false;
      (void)mPayload.Draw(*this);
    }
  }

  void TransformVertices(void* vertices, const VertexFormat& format, std::uint32_t count) final {
    mData.Apply(vertices, format, count);
  }

  // The payload's fields (alignment, flips, source rectangle) may be set until the draw.
  P* operator->() { return &mPayload; }
  P& Payload() { return mPayload; }
  bool IsPending() const { return mPending; }

 protected:
  // Gives up the pending draw: a copy of the payload for the parameter that takes it over.
  P Hand() {
    mPending = false;
    return mPayload;
  }

  bool mPending;
  P mPayload;
  DrawTagData<Tag> mData;
};

template <class P>
class DrawTransform2DParam : public DrawParamInterface<TagTransform2D, P> {
 public:
  explicit DrawTransform2DParam(P payload, const math::Transform2D& transform = {})
      : DrawParamInterface<TagTransform2D, P>(std::move(payload), {transform}) {}
  DrawTransform2DParam(DrawTransform2DParam&&) noexcept = default;

  // The transform may be moved further before the draw (a translation after a scale).
  math::Transform2D& GetTransform() { return this->mData.transform; }
};

template <class P>
class DrawTranslate2DParam : public DrawParamInterface<TagTranslate2D, P> {
 public:
  DrawTranslate2DParam(P payload, const math::Vector2& offset)
      : DrawParamInterface<TagTranslate2D, P>(std::move(payload), {offset}) {}
  DrawTranslate2DParam(DrawTranslate2DParam&&) noexcept = default;

  const math::Vector2& GetOffset() const { return this->mData.offset; }

  // The offset, then a uniform scale about the origin.
  DrawTransform2DParam<P> Scale(float factor)
    requires((P::kConversions & kConvertTranslate) != 0)
  {
    math::Transform2D transform;
    transform.Translate(this->mData.offset.x, this->mData.offset.y);
    transform.Scale(factor, factor);
    return DrawTransform2DParam<P>(this->Hand(), transform);
  }
};

template <class P>
class DrawUntransformedParam : public DrawParamInterface<TagUntransformed, P> {
 public:
  explicit DrawUntransformedParam(P payload) : DrawParamInterface<TagUntransformed, P>(std::move(payload)) {}
  DrawUntransformedParam(DrawUntransformedParam&&) noexcept = default;

  DrawTranslate2DParam<P> Translate(const math::Vector2& offset)
    requires((P::kConversions & kConvertTranslate) != 0)
  {
    return DrawTranslate2DParam<P>(this->Hand(), offset);
  }
  DrawTransform2DParam<P> ScaleXY(const math::Vector2& factors)
    requires((P::kConversions & kConvertScaleXY) != 0)
  {
    math::Transform2D transform;
    transform.Scale(factors.x, factors.y);
    return DrawTransform2DParam<P>(this->Hand(), transform);
  }
  DrawTransform2DParam<P> Scale(float factor)
    requires((P::kConversions & kConvertScale) != 0)
  {
    math::Transform2D transform;
    transform.Scale(factor, factor);
    return DrawTransform2DParam<P>(this->Hand(), transform);
  }
  DrawTransform2DParam<P> Transform(const math::Transform2D& transform)
    requires((P::kConversions & kConvertTransform) != 0)
  {
    return DrawTransform2DParam<P>(this->Hand(), transform);
  }
};

}  // namespace render
