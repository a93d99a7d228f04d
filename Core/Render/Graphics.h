#pragma once
// The 2D drawing context. Drawing calls return a parameter holding the pending draw; the
// draw is recorded with the renderer when the parameter goes (see DrawParam.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/Base/NoCopy.h"
#include "Core/Base/Result.h"
#include "Core/Math/Matrix4.h"
#include "Core/Math/RectF.h"
#include "Core/Math/Vector2.h"
#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/Color.h"
#include "Core/Render/DrawCustomParam.h"
#include "Core/Render/DrawImageParam.h"
#include "Core/Render/DrawParam.h"
#include "Core/Render/DrawParticlesParam.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/RenderState.h"

namespace layer {
class Transform;
}

namespace render {

class Font;
class Image;
class ParticleEmitter;
class Render;
class RenderTarget;
class Shader;
class ShaderTextured;

// Shader modes.
inline constexpr int kShaderCustom = 0;
inline constexpr int kShaderTexturedMult = 1;
inline constexpr int kShaderTexturedTint = 2;

class Graphics : public base::NoCopy {
 public:
  // A context on the back buffer.
  explicit Graphics(Render* render);
  // A context on a render target. Outside a scene it begins one, which it ends and replays
  // when it goes, so what it drew is on the device before the frame that shows the target.
  explicit Graphics(RenderTarget* target);
  ~Graphics();

  // When this context began the scene: replays what has been recorded so far (the scene
  // stays open and the batched draw still pending stays pending). Returns QS_OK.
  QSResultEnum Flush();

  // BlendOpaque, BlendAlpha or BlendAdditive.
  QSResultEnum SetBlendMode(int mode);
  void SetColor(const Color& colour) { color = colour; }
  void SetColorRGBA(float r, float g, float b, float a) { color = {r, g, b, a}; }
  // kShaderTexturedMult and kShaderTexturedTint take the renderer's shader (an error is
  // returned, the mode is changed all the same); other modes only store the mode.
  QSResultEnum SetShaderMode(int mode);
  // Mode kShaderCustom with this shader; null takes the textured-multiply shader.
  void SetShader(ShaderTextured* shader);
  QSResultEnum Clear(std::uint32_t flags, const Color& colour, float z, std::uint32_t stencil);
  // The render target's projection, else the renderer's.
  const math::Matrix4& GetProjection() const;

  DrawUntransformedParam<DrawImageParam> DrawImage(Image* image);
  DrawUntransformedParam<DrawImageParam> DrawImageRect(Image* image, const math::RectF& source);
  // The source rectangle scaled onto the destination; a source without area draws nothing.
  DrawTransform2DParam<DrawImageParam> DrawImageStretched(Image* image, const math::RectF& source,
                                                          const math::RectF& destination);
  // Over geometry vertices already in the renderer's cache; a null shader is the geometry one.
  DrawUntransformedParam<DrawCustomParam> DrawCustom(int type, SVertexGeom* vertices, const BufferRange& range,
                                                     Shader* shader);
  DrawUntransformedParam<DrawCustomParam> DrawCustomIndexed(int type, SVertexGeom* vertices,
                                                            const BufferRange& vertexRange,
                                                            const BufferRange& indexRange, Shader* shader);
  // In the context colour, with the geometry shader.
  DrawUntransformedParam<DrawCustomParam> DrawLine(const math::Vector2& from, const math::Vector2& to);
  DrawUntransformedParam<DrawCustomParam> FillRect(const math::RectF& rect);
  // The emitter's live particles; a null emitter draws nothing.
  DrawUntransformedParam<DrawParticlesParam> DrawParticles(ParticleEmitter* emitter);
  // With the current font and a default text format. The text is viewed until the returned
  // parameter draws, so a temporary string is refused.
  DrawUntransformedParam<DrawTextParam> DrawText(std::wstring_view text);
  DrawUntransformedParam<DrawTextParam> DrawText(const wchar_t* text) { return DrawText(std::wstring_view(text)); }
  DrawUntransformedParam<DrawTextParam> DrawText(std::wstring&&) = delete;
  // Wrapped in a box of `boxWidth`, with a first-line indent, a line alignment and whether
  // justified lines without spaces spread their letters.
  DrawUntransformedParam<DrawTextParam> DrawTextBox(std::wstring_view text, float boxWidth, float indent,
                                                    int lineAlignment, bool justifyLetters);
  DrawUntransformedParam<DrawTextParam> DrawTextBox(const wchar_t* text, float boxWidth, float indent,
                                                    int lineAlignment, bool justifyLetters) {
    return DrawTextBox(std::wstring_view(text), boxWidth, indent, lineAlignment, justifyLetters);
  }
  DrawUntransformedParam<DrawTextParam> DrawTextBox(std::wstring&&, float, float, int, bool) = delete;

  Render* GetRender() const { return mRender; }
  RenderTarget* GetTarget() const { return mTarget; }
  int GetShaderMode() const { return mShaderMode; }
  ShaderTextured* GetShader() const { return mShader; }
  Shader* GetShaderGeom() const { return mShaderGeom; }
  const RenderState& GetState() const { return mState; }
  bool OpenedScene() const { return mOpenedScene; }

  // Set by callers around their drawing, and restored after it.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplied into the vertex colours
  float tint = 0.0f;                     // weight of the colour against the texture (tint shader)
  layer::Transform* transform = nullptr; // applied to every vertex (a layer's world transform)
  Font* font = nullptr;                  // used by DrawText and DrawTextBox

 private:
  friend class GraphicsFriend;

  void Init();

  Render* mRender = nullptr;
  RenderTarget* mTarget = nullptr;
  Shader* mShaderGeom = nullptr;
  ShaderTextured* mShader = nullptr;
  RenderState mState;
  bool mStateChanged = true;
  int mShaderMode = kShaderTexturedMult;
  bool mOpenedScene = false;
};

// A colour as packed ARGB bytes, each channel clamped to 0..1 first.
std::uint32_t PackArgb(const Color& colour);

}  // namespace render
