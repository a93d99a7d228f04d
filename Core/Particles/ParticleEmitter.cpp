/*
 * Wraps one library emitter handle, together with the shared library, atlas images and log set it
 * owns jointly with the system. The play states become library calls: SetState, Restart and Update
 * move the emitter between its interval start, interrupt and stop, and Update runs a pending
 * restart first. Draw binds the graphics context, then walks the library's rendered lists. It
 * writes each list's particles as quads into renderer cache allocations, one chunk at a time. Each
 * chunk is remapped to its atlas, transformed, offset and recorded as one indexed draw.
 */
#include "Core/Particles/ParticleEmitter.h"

#include <algorithm>
#include <utility>

#include "Core/Base/LogStatement.h"
#include "Core/Math/BoundingBox.h"
#include "Core/Math/Vector4.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/DrawParticlesParam.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Render/VertexFormat.h"
#include "Platform/Particles/ParticleLibrary.h"

namespace render {

namespace {

// Particles written per cache allocation: a list longer than the library promises is drawn
// in parts, so one allocation never outgrows the caches' overflow buffers.
constexpr std::uint32_t kChunkParticles = static_cast<std::uint32_t>(ptc::kMaxListParticles);

std::uint32_t TintedColour(std::uint32_t argb, const Color& context) {
  constexpr float kScale = 1.0f / 255.0f;
  const math::Vector4 particle{static_cast<float>((argb >> 16) & 0xFFu) * kScale,
                               static_cast<float>((argb >> 8) & 0xFFu) * kScale,
                               static_cast<float>(argb & 0xFFu) * kScale,
                               static_cast<float>(argb >> 24) * kScale};
  math::Vector4 product;
  product.SetProduct(particle, {context.r, context.g, context.b, context.a});
  return PackArgb({product.x, product.y, product.z, product.w});
}

}  // namespace

// The handle is kept only when a library exists, so every later mHandle > 0 test also guarantees
// mShared->library can be dereferenced.
ParticleEmitter::ParticleEmitter(std::shared_ptr<ParticleShared> shared, int handle)
    : mShared(std::move(shared)), mHandle(mShared && mShared->library ? handle : 0) {}

ParticleEmitter::~ParticleEmitter() {
  // mShared keeps the library alive, so this works even after the system is gone.
  if (mHandle > 0) mShared->library->Free(mHandle);
}

// A zero handle stays zero in the copy. The state is not copied, so the copy starts at its
// default, stopped.
std::unique_ptr<ParticleEmitter> ParticleEmitter::Duplicate() const {
  const int handle = mHandle > 0 ? mShared->library->DuplicateEmitter(mHandle) : 0;
  auto copy = std::make_unique<ParticleEmitter>(mShared, handle);
  // Assigns only the GraphicsFriend part; the copy's handle and shared pointer set by the
  // constructor are kept.
  static_cast<GraphicsFriend&>(*copy) = *this;
  copy->mRestartPending = mRestartPending;
  return copy;
}

void ParticleEmitter::Release() {
  if (mHandle > 0) mShared->library->Free(mHandle);
  // Zeroed so the destructor or a later Release does not free the same handle again.
  mHandle = 0;
  mState = StateStopped;
}

void ParticleEmitter::RenewFrom(const ParticleEmitter& source) {
  // Freed first, so that the library can hand its storage to the copy.
  Release();
  mShared = source.mShared;
  mHandle = source.mHandle > 0 ? mShared->library->DuplicateEmitter(source.mHandle) : 0;
  static_cast<GraphicsFriend&>(*this) = source;
  mRestartPending = source.mRestartPending;
  mState = StateStopped;
}

// Callers check mHandle > 0 first; the interrupt is written only when it is actually set.
void ParticleEmitter::ClearInterrupt() {
  ptc::Library& library = *mShared->library;
  if (library.IsInterrupt(mHandle)) library.SetInterrupt(mHandle, false);
}

void ParticleEmitter::IntervalStep() {
  // A pending restart will place the emitter itself, so the interval is left alone until then.
  if (mRestartPending) return;
  ptc::Library& library = *mShared->library;
  if (mState == StateStopped || !library.InInterval(mHandle)) library.ToInterval1(mHandle);
}

void ParticleEmitter::SetState(int state) {
  // Re-entering the current state makes no library call. Without a handle the value is only
  // stored.
  if (state == mState) return;
  if (mHandle <= 0) {
    mState = state;
    return;
  }
  ptc::Library& library = *mShared->library;
  switch (state) {
    case StatePlaying:
      ClearInterrupt();
      IntervalStep();
      break;
    case StateFinishing:
      // IntervalStep still sees the old state here, so a stopped emitter is first moved to its
      // interval start and then interrupted.
      IntervalStep();
      library.SetInterrupt(mHandle, true);
      break;
    case StateStopped:
      // A finishing emitter's particles run out by themselves.
      if (mState != StateFinishing) library.Stop(mHandle);
      break;
    default: break;
  }
  mState = state;
}

// Restart clears the pending flag before IntervalStep runs, so that step is not skipped. An
// emitter that was not playing also has its interrupt cleared, so births resume, for example after
// finishing.
void ParticleEmitter::Restart() {
  if (mHandle > 0) {
    ptc::Library& library = *mShared->library;
    if (library.IsInterval1(mHandle)) {
      library.ToInterval1(mHandle);
    } else {
      library.Restart(mHandle);
    }
  }
  mRestartPending = false;
  if (mState == StatePlaying) return;
  if (mHandle > 0) {
    ClearInterrupt();
    IntervalStep();
  }
  mState = StatePlaying;
}

void ParticleEmitter::Update(double seconds) {
  if (mState != StatePlaying && mState != StateFinishing) return;
  // Restart sets the state to playing, so a finishing emitter with a pending restart plays again.
  if (mRestartPending) Restart();
  if (mHandle <= 0) return;
  ptc::Library& library = *mShared->library;
  // In interpolation mode the library gets milliseconds (0.016 s becomes 16). Otherwise `seconds`
  // is ignored and the library's own update time is one step.
  const double step = library.IsInterpolationMode(mHandle) ? seconds * 1000.0 : library.GetUpdateTime(mHandle);
  if (library.Update(mHandle, step)) return;
  // False means the emitter ended. Only a playing one is stopped in the library; a finishing one
  // has already run out.
  if (mState == StatePlaying) library.Stop(mHandle);
  mState = StateStopped;
}

void ParticleEmitter::SetPosition(const math::Vector2& point, int mode) {
  if (mHandle <= 0) return;
  // The mode is set first so that this move already follows it.
  mShared->library->SetPositionMode(mHandle, mode);
  mShared->library->SetPosition(mHandle, {point.x, point.y});
}

math::Vector2 ParticleEmitter::GetPosition() const {
  ptc::Point position;
  // Without a handle the default-constructed point is returned.
  if (mHandle > 0) mShared->library->GetPosition(mHandle, position);
  return {position.x, position.y};
}

void ParticleEmitter::SetDirection(float degrees) {
  if (mHandle > 0) mShared->library->SetDirection(mHandle, &degrees);
}

void ParticleEmitter::SetLoopMode(int mode) {
  // Values other than 1 and 2 become 0.
  if (mHandle > 0) mShared->library->SetLoopMode(mHandle, mode == 1 || mode == 2 ? mode : 0);
}

QSResultEnum ParticleEmitter::Draw(Graphics* graphics, DrawParam* param, ParticleDrawRecord* record) {
  // The record is cleared before any early return, so a failed or empty draw leaves it empty with
  // count 0.
  if (record) {
    if (record->local) record->local->Reset();
    if (record->transformed) record->transformed->Reset();
    record->count = 0;
  }
  if (!graphics) return QS_FAIL;
  Bind(graphics);
  // Read after Bind so the saved blend is the bound context's. Every earlier return happens before
  // the blend is changed.
  const int blend = graphics->GetState().blend;
  if (mState == StateStopped || mHandle <= 0 || !mRender) return QS_OK;
  ptc::Library& library = *mShared->library;
  if (!library.InInterval(mHandle)) return QS_OK;

  VertexCache<SVertex2D>* vertexCache = GetVertexCache<SVertex2D>(*mRender);
  IndexCache32* indexCache = mRender->GetIndexCache32();
  ShaderTextured* shader = graphics->GetShader();
  if (!vertexCache || !indexCache || !shader) return QS_FAIL;
  const VertexFormat& format = *GetVertexFormat(SVertex2D::kFormatIndex);

  std::uint32_t total = 0;
  QSResultEnum result = QS_OK;
  ptc::RenderedList list;
  ptc::ParticleVertices particle;
  for (int count = library.FirstRenderedList(mHandle, list); count > 0 && result == QS_OK;
       count = library.NextRenderedList(list)) {
    // An index outside the atlas table counts as a missing atlas.
    Image* atlas = list.atlas >= 0 && static_cast<std::size_t>(list.atlas) < mShared->atlases.size()
                       ? mShared->atlases[static_cast<std::size_t>(list.atlas)].get()
                       : nullptr;
    if (!atlas || !atlas->GetDeviceTexture()) {
      // Drawing with no texture would show solid quads; the list is left out instead.
      if (mShared->reportedAtlases.insert(list.atlas).second) {
        QS_LOG(L"particles: atlas %d cannot be drawn, its particles are skipped\n") << list.atlas;
      }
      continue;
    }
    graphics->SetBlendMode(list.intense ? BlendAdditive : BlendAlpha);

    // Example: with a chunk size of N, a list of 2.5N particles is drawn as N, N and 0.5N.
    std::uint32_t left = static_cast<std::uint32_t>(count);
    while (left > 0) {
      const std::uint32_t n = std::min(left, kChunkParticles);
      left -= n;
      SVertex2D* v = nullptr;
      std::uint32_t* indices = nullptr;
      BufferRange vertexRange, indexRange;
      // Four vertices and six indices per particle. A failed allocation ends this list, and the
      // outer loop's result test ends the draw.
      result = vertexCache->Alloc(4 * n, v, &vertexRange);
      if (result == QS_OK) result = indexCache->Alloc(6 * n, indices, &indexRange);
      if (result != QS_OK) break;

      std::uint32_t written = 0;
      for (; written < n; ++written) {
        if (!library.NextParticleVertices(list, particle)) break;
        const std::uint32_t diffuse = TintedColour(particle.color, graphics->color);
        SVertex2D* quad = v + 4 * written;
        for (int c = 0; c < 4; ++c) {
          const ptc::ParticleVertices::Corner& corner = particle.corners[c];
          // z is 0, the fourth coordinate 1, the tinted diffuse colour, a white second colour,
          // then the library's UVs.
          quad[c] = {corner.x, corner.y, 0.0f, 1.0f, diffuse, 0xFFFFFFFFu, corner.u, corner.v};
        }
        // Indices are absolute in the shared buffer. With start 100 and written 2, the base is
        // 108, giving 108,109,110 and 108,110,111.
        const std::uint32_t base = vertexRange.start + 4 * written;
        std::uint32_t* out = indices + 6 * written;
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 2;
        out[3] = base;
        out[4] = base + 2;
        out[5] = base + 3;
      }
      if (written < n) {
        // Fewer particles than the list said: the rest of the room draws nothing.
        std::fill(v + 4 * written, v + 4 * n, SVertex2D{});
        // Every padding index points at one vertex, so its triangles are degenerate. Setting left
        // to 0 ends this list.
        std::fill(indices + 6 * written, indices + 6 * n, vertexRange.start);
        left = 0;
      }

      if (record && record->local) {
        // The local bounds take only written vertices, before UV remapping and any transform.
        for (std::uint32_t i = 0; i < 4 * written; ++i) record->local->AddPoint({v[i].x, v[i].y, v[i].z});
      }
      atlas->RemapUV(v, 4 * n, 0, format);
      if (param) param->TransformVertices(v, format, 4 * n);
      if (record && record->transformed) {
        // Taken after `param` but before the context transform and the half-pixel offset.
        for (std::uint32_t i = 0; i < 4 * written; ++i) record->transformed->AddPoint({v[i].x, v[i].y, v[i].z});
      }
      ApplyContextTransform(v, format, 4 * n);
      // The half-pixel offset, on the vertex type itself: the format-driven walk costs as
      // much as the rest of the draw at ten thousand particles.
      for (SVertex2D* p = v; p != v + 4 * n; ++p) {
        p->x -= 0.5f;
        p->y -= 0.5f;
        p->z = 0.0f;
      }

      // Buffers, shader, state and texture are set again per chunk, because each allocation may
      // land in a different buffer.
      SetVertexBuffer(vertexRange.buffer);
      SetIndexBuffer(indexRange.buffer);
      SetShaderImpl(shader->GetImpl());
      ApplyState();
      shader->SetTexture(atlas->GetDeviceTexture());
      GiveProjection(shader);
      result = mRender->RecordDrawIndexed(PrimitiveTriangleList, indexRange.start, 2 * n, vertexRange.start, 4 * n);
      if (result != QS_OK) break;
      // Counted only after the draw was recorded, so a failure leaves out the failed chunk.
      total += written;
    }
  }

  graphics->SetBlendMode(blend);
  // On failure this is the number of particles recorded before it.
  if (record) record->count = total;
  return result;
}

}  // namespace render
