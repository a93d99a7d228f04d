/*
 * Implements the 2D drawing context and the steps its draw payloads share. Each Draw call fills a
 * payload with the context, its colour, shader and cache-allocated vertices, then wraps it in a
 * parameter. Payloads reach the context's renderer, state block and change flag through
 * GraphicsFriend. Positions pass through the parameter's transform, the layer transform, then the
 * half-pixel offset.
 */
#include "Core/Render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/Layer/Transform.h"
#include "Core/Render/Font.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Render/RenderTarget.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Render/Texture.h"
#include "Core/Render/VertexPositions.h"
#include "Core/Resource/ResourcePtr.h"

namespace render {

namespace {

// Clamps to 0..1 then truncates: 0.5 gives 127 (127.5 truncated), 1.5 gives 255, and -0.2 gives 0.
std::uint32_t ChannelByte(float value) {
  // NaN fails both comparisons and becomes 0.
  const float clamped = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
  return static_cast<std::uint32_t>(clamped * 255.0f);
}

bool NearZero(const math::Vector3& v) { return v.IsEqual({}); }

}  // namespace

// Alpha goes in the top byte, then red, green and blue: opaque red {1,0,0,1} packs to 0xFFFF0000.
std::uint32_t PackArgb(const Color& colour) {
  return ChannelByte(colour.a) << 24 | ChannelByte(colour.r) << 16 | ChannelByte(colour.g) << 8 |
         ChannelByte(colour.b);
}

// --- GraphicsFriend ---

void GraphicsFriend::Bind(Graphics* context) {
  // A null context leaves the renderer and state pointers null, so the setters and ApplyState
  // below need a bound context.
  mContext = context;
  mRender = context ? context->mRender : nullptr;
  mState = context ? &context->mState : nullptr;
}

void GraphicsFriend::SetShaderImpl(ShaderImpl* shader) {
  // Marking the block changed only on a new value keeps ApplyState from forcing a resend of
  // unchanged state.
  if (mState->shader == shader) return;
  mState->shader = shader;
  mContext->mStateChanged = true;
}

void GraphicsFriend::SetVertexBuffer(Buffer* buffer) {
  if (mState->vertexBuffer == buffer) return;
  mState->vertexBuffer = buffer;
  mContext->mStateChanged = true;
}

void GraphicsFriend::SetIndexBuffer(Buffer* buffer) {
  if (mState->indexBuffer == buffer) return;
  mState->indexBuffer = buffer;
  mContext->mStateChanged = true;
}

void GraphicsFriend::ApplyState() {
  // The change flag lives on the context, so every payload bound to it shares it; clearing it
  // afterwards forces the next apply only if something changes in between.
  mRender->SetState(mState, mContext->mStateChanged);
  mContext->mStateChanged = false;
}

void GraphicsFriend::ApplyContextTransform(void* vertices, const VertexFormat& format, std::uint32_t count) {
  layer::Transform* transform = mContext ? mContext->transform : nullptr;
  if (!transform) return;
  // A matrix-mode or rotated transform goes through its full matrix; otherwise the steps below
  // apply translation, scale and post offset in that order.
  if (transform->IsMatrixMode() || transform->IsRotated()) {
    const math::Matrix4& matrix = transform->GetMatrix();
    ForEachPosition(vertices, format, count, [&matrix](math::Vector3& p) { matrix.TransformPoint(p); });
    return;
  }
  const math::Vector3 position = transform->GetPosition();
  const math::Vector3 post = transform->GetPostOffset();
  const math::Vector3 scale = transform->GetScale();
  const bool move = !NearZero(position), scaled = transform->IsScaled(), offset = !NearZero(post);
  // Position is added before scaling, so it is scaled too: p (1,0), position (10,0), scale 2 and
  // post (1,0) give (11,0), (22,0), then (23,0).
  ForEachPosition(vertices, format, count, [&](math::Vector3& p) {
    if (move) p += position;
    if (scaled) p = {p.x * scale.x, p.y * scale.y, p.z * scale.z};
    if (offset) p += post;
  });
}

void GraphicsFriend::ApplyHalfPixel(void* vertices, const VertexFormat& format, std::uint32_t count) {
  // Also zeroes z, so any depth from earlier steps is dropped.
  ForEachPosition(vertices, format, count, [](math::Vector3& p) { p = {p.x - 0.5f, p.y - 0.5f, 0.0f}; });
}

void GraphicsFriend::RunVertexPipeline(DrawParam& param, void* vertices, const VertexFormat& format,
                                       std::uint32_t count) {
  // The half-pixel shift comes last, so no transform scales or rotates it.
  param.TransformVertices(vertices, format, count);
  ApplyContextTransform(vertices, format, count);
  ApplyHalfPixel(vertices, format, count);
}

void GraphicsFriend::GiveProjection(Shader* shader) {
  if (shader && mContext) shader->SetProjection(&mContext->GetProjection());
}

// --- Graphics ---

Graphics::Graphics(Render* render) : mRender(render) { Init(); }

Graphics::Graphics(RenderTarget* target) : mTarget(target) {
  // The renderer comes from the target's device texture; a null target or texture leaves the
  // context without one, and Init then only sets the blend.
  Texture* texture = target ? target->GetDeviceTexture() : nullptr;
  mRender = texture ? texture->GetRender() : nullptr;
  mState.target = texture;
  Init();
  // Opens a scene only when none is in progress; mOpenedScene records that this context began it,
  // so the destructor and Flush act only on that scene.
  if (mRender && !mRender->IsInScene()) {
    mRender->RecordBeginScene();
    mOpenedScene = true;
  }
}

void Graphics::Init() {
  // Set before the renderer check, so even a context without a renderer starts with alpha
  // blending; a failed shader lookup leaves that shader null.
  mState.blend = BlendAlpha;
  if (!mRender) return;
  resource::ResourcePtr handle;
  if (mRender->GetShaderGeom(handle) == QS_OK) mShaderGeom = handle.As<Shader>();
  if (mRender->GetShaderTexturedMult(handle) == QS_OK) mShader = handle.As<ShaderTextured>();
}

Graphics::~Graphics() {
  // mOpenedScene is set only with a renderer, so mRender is non-null past this check.
  if (!mOpenedScene) return;
  mRender->RecordEndScene();
  mRender->Replay();
}

QSResultEnum Graphics::Flush() {
  if (mOpenedScene) mRender->Replay();
  return QS_OK;
}

QSResultEnum Graphics::SetBlendMode(int mode) {
  // The mode is not checked, and the state is marked changed even when the mode is the same.
  mState.blend = mode;
  mStateChanged = true;
  return QS_OK;
}

QSResultEnum Graphics::SetShaderMode(int mode) {
  // The mode is stored before the lookup, so a failed lookup keeps the new mode with the old
  // shader, and asking for that mode again returns QS_OK without retrying.
  if (mode == mShaderMode) return QS_OK;
  mShaderMode = mode;
  if (mode != kShaderTexturedMult && mode != kShaderTexturedTint) return QS_OK;
  if (!mRender) return QS_FAIL;
  resource::ResourcePtr handle;
  const QSResultEnum result = mode == kShaderTexturedMult ? mRender->GetShaderTexturedMult(handle)
                                                          : mRender->GetShaderTexturedTint(handle);
  if (result != QS_OK) return result;
  mShader = handle.As<ShaderTextured>();
  return QS_OK;
}

void Graphics::SetShader(ShaderTextured* shader) {
  // A null shader falls back to the textured-multiply shader; if that lookup fails, the previous
  // shader stays.
  mShaderMode = kShaderCustom;
  if (shader) {
    mShader = shader;
    return;
  }
  resource::ResourcePtr handle;
  if (mRender && mRender->GetShaderTexturedMult(handle) == QS_OK) mShader = handle.As<ShaderTextured>();
}

QSResultEnum Graphics::Clear(std::uint32_t flags, const Color& colour, float z, std::uint32_t stencil) {
  if (!mRender) return QS_FAIL;
  // Requested first, so the recorded clear lands on this context's target.
  mRender->RequestRenderTarget(mState.target);
  return mRender->RecordClear(flags, colour, z, stencil);
}

const math::Matrix4& Graphics::GetProjection() const {
  static const math::Matrix4 kIdentity;
  if (mTarget) return mTarget->GetProjection();
  return mRender ? mRender->GetProjection() : kIdentity;
}

DrawUntransformedParam<DrawImageParam> Graphics::DrawImage(Image* image) {
  return DrawUntransformedParam<DrawImageParam>(DrawImageParam(this, image));
}

DrawUntransformedParam<DrawImageParam> Graphics::DrawImageRect(Image* image, const math::RectF& source) {
  DrawImageParam payload(this, image);
  payload.sourceX = source.x;
  payload.sourceY = source.y;
  payload.sourceWidth = source.width;
  payload.sourceHeight = source.height;
  return DrawUntransformedParam<DrawImageParam>(payload);
}

DrawTransform2DParam<DrawImageParam> Graphics::DrawImageStretched(Image* image, const math::RectF& source,
                                                                  const math::RectF& destination) {
  DrawImageParam payload(this, image);
  payload.sourceX = source.x;
  payload.sourceY = source.y;
  payload.sourceWidth = source.width;
  payload.sourceHeight = source.height;
  // Source 10x20 onto destination (5,5,30,40) scales by 3 and 2, then translates by (5,5); a zero
  // or non-finite ratio nulls the image instead.
  math::Transform2D transform;
  // A source without area has no scale onto the destination.
  if (source.width == 0.0f || source.height == 0.0f || !std::isfinite(destination.width / source.width) ||
      !std::isfinite(destination.height / source.height)) {
    payload.image = nullptr;
  } else {
    transform.Scale(destination.width / source.width, destination.height / source.height);
    transform.Translate(destination.x, destination.y);
  }
  return DrawTransform2DParam<DrawImageParam>(payload, transform);
}

DrawUntransformedParam<DrawCustomParam> Graphics::DrawCustom(int type, SVertexGeom* vertices,
                                                             const BufferRange& range, Shader* shader) {
  DrawCustomParam payload(this);
  payload.type = type;
  payload.vertices = vertices;
  // The format is always the geometry vertex format; the fallback geometry shader may itself be
  // null when Init's lookup failed.
  payload.format = GetVertexFormat(SVertexGeom::kFormatIndex);
  payload.startVertex = range.start;
  payload.vertexCount = range.count;
  payload.vertexBuffer = range.buffer;
  payload.shader = shader ? shader : mShaderGeom;
  return DrawUntransformedParam<DrawCustomParam>(payload);
}

DrawUntransformedParam<DrawCustomParam> Graphics::DrawCustomIndexed(int type, SVertexGeom* vertices,
                                                                    const BufferRange& vertexRange,
                                                                    const BufferRange& indexRange, Shader* shader) {
  DrawUntransformedParam<DrawCustomParam> param = DrawCustom(type, vertices, vertexRange, shader);
  param->startIndex = indexRange.start;
  param->indexCount = indexRange.count;
  param->indexBuffer = indexRange.buffer;
  return param;
}

DrawUntransformedParam<DrawCustomParam> Graphics::DrawLine(const math::Vector2& from, const math::Vector2& to) {
  SVertexGeom* vertices = nullptr;
  BufferRange range;
  VertexCache<SVertexGeom>* cache = mRender ? GetVertexCache<SVertexGeom>(*mRender) : nullptr;
  // Without room the draw has no vertices, and records nothing.
  if (!cache || cache->Alloc(2, vertices, &range) != QS_OK) return DrawCustom(PrimitiveLineList, nullptr, {}, nullptr);
  // The context colour at call time, packed once for both ends.
  const std::uint32_t colour = PackArgb(color);
  vertices[0] = {from.x, from.y, 0.0f, colour};
  vertices[1] = {to.x, to.y, 0.0f, colour};
  return DrawCustom(PrimitiveLineList, vertices, range, mShaderGeom);
}

DrawUntransformedParam<DrawCustomParam> Graphics::FillRect(const math::RectF& rect) {
  SVertexGeom* vertices = nullptr;
  std::uint32_t* indices = nullptr;
  BufferRange vertexRange, indexRange;
  VertexCache<SVertexGeom>* cache = mRender ? GetVertexCache<SVertexGeom>(*mRender) : nullptr;
  IndexCache32* indexCache = mRender ? mRender->GetIndexCache32() : nullptr;
  // Needs four vertices and six indices; any failure yields a draw with no vertices, as in
  // DrawLine.
  if (!cache || !indexCache || cache->Alloc(4, vertices, &vertexRange) != QS_OK ||
      indexCache->Alloc(6, indices, &indexRange) != QS_OK) {
    return DrawCustom(PrimitiveTriangleList, nullptr, {}, nullptr);
  }
  const std::uint32_t colour = PackArgb(color);
  vertices[0] = {rect.x, rect.y, 0.0f, colour};
  vertices[1] = {rect.x + rect.width, rect.y, 0.0f, colour};
  vertices[2] = {rect.x + rect.width, rect.y + rect.height, 0.0f, colour};
  vertices[3] = {rect.x, rect.y + rect.height, 0.0f, colour};
  // Indices address the shared buffer, so they are offset by the range start: start 8 gives 8,9,10
  // and 8,10,11, two triangles sharing one diagonal.
  const std::uint32_t a = vertexRange.start;
  const std::uint32_t order[6] = {a, a + 1, a + 2, a, a + 2, a + 3};
  std::copy(order, order + 6, indices);
  return DrawCustomIndexed(PrimitiveTriangleList, vertices, vertexRange, indexRange, mShaderGeom);
}

DrawUntransformedParam<DrawTextParam> Graphics::DrawText(std::wstring_view text) {
  // Uses the font set on the context now; with a null font, the draw returns QS_FAIL.
  return DrawUntransformedParam<DrawTextParam>(DrawTextParam(this, font, text));
}

DrawUntransformedParam<DrawTextParam> Graphics::DrawTextBox(std::wstring_view text, float boxWidth, float indent,
                                                            int lineAlignment, bool justifyLetters) {
  DrawTextParam payload(this, font, text);
  payload.format.boxWidth = boxWidth;
  payload.format.firstLineIndent = indent;
  payload.format.lineAlignment = lineAlignment;
  payload.format.justifyLetters = justifyLetters;
  return DrawUntransformedParam<DrawTextParam>(std::move(payload));
}

DrawUntransformedParam<DrawParticlesParam> Graphics::DrawParticles(ParticleEmitter* emitter) {
  // A null emitter reaches DrawParticlesParam::Draw, which returns QS_OK with a zero count.
  return DrawUntransformedParam<DrawParticlesParam>(DrawParticlesParam(this, emitter));
}

}  // namespace render
