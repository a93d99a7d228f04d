#pragma once
// Per-frame room for vertices and indices: drawing code asks a cache for N elements,
// writes them through the returned pointer and records a draw over the returned range.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Base/NoCopy.h"
#include "Core/Base/Result.h"
#include "Core/Render/Buffer.h"
#include "Core/Render/Render.h"
#include "Core/Render/Vertex.h"
#include "Core/Render/VertexFormat.h"

namespace render {

// One dynamic device vertex buffer of vertex type V.
template <class V>
class VertexBuffer {
 public:
  using Element = V;

  static QSResultEnum Create(Render* render, std::uint32_t count, VertexBuffer& out) {
    const VertexFormat* format = GetVertexFormat(V::kFormatIndex);
    if (!format) return QS_FAIL;
    return render->CreateVertexBuffer(*format, count, true, out.mBuffer);
  }
  static std::uint32_t DefaultCapacity() { return GetVertexFormat(V::kFormatIndex)->vertexCapacity; }
  static std::uint32_t DefaultStep() { return GetVertexFormat(V::kFormatIndex)->overflowStep; }

  Buffer* GetBuffer() const { return mBuffer.get(); }

 private:
  std::unique_ptr<Buffer> mBuffer;
};

// One dynamic device index buffer of 16- or 32-bit indices.
template <class I>
class IndexBuffer {
 public:
  static_assert(sizeof(I) == 2 || sizeof(I) == 4);
  using Element = I;

  static QSResultEnum Create(Render* render, std::uint32_t count, IndexBuffer& out) {
    return render->CreateIndexBuffer(sizeof(I), count, true, out.mBuffer);
  }
  static std::uint32_t DefaultCapacity() { return 0; }
  static std::uint32_t DefaultStep() { return 0; }

  Buffer* GetBuffer() const { return mBuffer.get(); }

 private:
  std::unique_ptr<Buffer> mBuffer;
};

// Where an allocation landed: elements [start, start + count) of `buffer`.
struct BufferRange {
  std::uint32_t start = 0;
  std::uint32_t count = 0;
  Buffer* buffer = nullptr;
};

class BufferDoubleCacheBase : public base::NoCopy {
 public:
  virtual ~BufferDoubleCacheBase() = default;
  // Fails when already begun.
  virtual QSResultEnum Begin() = 0;
  // Unlocks every locked buffer, then fails when the cache was not begun.
  virtual QSResultEnum End() = 0;
};

// A primary pair of buffers sized for a frame of ordinary drawing, and overflow pairs
// made on demand and kept for later frames. Only half 0 of each pair is ever used.
template <class W>
class BufferDoubleCache final : public BufferDoubleCacheBase {
 public:
  using Element = typename W::Element;

  // Capacity and step 0 take the vertex format's; a buffer that cannot be made fails the
  // whole cache.
  static QSResultEnum Create(Render* render, std::uint32_t capacity, std::uint32_t step,
                             std::unique_ptr<BufferDoubleCache>& out) {
    if (capacity == 0) capacity = W::DefaultCapacity();
    if (step == 0) step = W::DefaultStep();
    if (capacity == 0) return QS_FAIL;
    auto cache = std::make_unique<BufferDoubleCache>(step);
    for (W& half : cache->mPrimary) {
      const QSResultEnum result = W::Create(render, capacity, half);
      if (result != QS_OK) return result;
    }
    cache->mRender = render;
    out = std::move(cache);
    return QS_OK;
  }

  explicit BufferDoubleCache(std::uint32_t step) : mStep(step) {}

  QSResultEnum Begin() override {
    if (mBegun) return QS_FAIL;
    mBegun = true;
    mFullPrefix = 0;
    mFullBelow = 0;
    return QS_OK;
  }

  QSResultEnum End() override {
    QSResultEnum result = QS_OK;
    auto unlock = [&](Pair& pair) {
      Buffer* buffer = pair[mHalf].GetBuffer();
      if (buffer && buffer->IsLocked() && buffer->Unlock() != QS_OK) result = QS_FAIL;
    };
    unlock(mPrimary);
    for (Pair& pair : mOverflow) unlock(pair);
    if (!mBegun) return QS_FAIL;
    mBegun = false;
    return result;
  }

  // Reserves `count` consecutive elements: in the primary buffer when they fit, else in
  // the first overflow buffer with room, else in a new overflow buffer (at most the
  // overflow step). The buffer is locked on its first use in the frame.
  QSResultEnum Alloc(std::uint32_t count, Element*& out, BufferRange* range = nullptr) {
    if (!mBegun) return QS_FAIL;
    Buffer* chosen = mPrimary[mHalf].GetBuffer();
    if (chosen->GetFree() < count) {
      chosen = nullptr;
      // The leading pairs known to have less than mFullBelow free cannot serve a request at
      // least that large; this keeps a frame of uniform requests from rescanning them all.
      std::size_t i = count >= mFullBelow ? mFullPrefix : 0;
      for (; i < mOverflow.size(); ++i) {
        if (mOverflow[i][mHalf].GetBuffer()->GetFree() >= count) {
          chosen = mOverflow[i][mHalf].GetBuffer();
          break;
        }
      }
      mFullPrefix = i;
      mFullBelow = count;
      if (!chosen) {
        if (count > mStep) return QS_FAIL;
        Pair pair;
        for (W& half : pair) {
          const QSResultEnum result = W::Create(mRender, mStep, half);
          if (result != QS_OK) return result;
        }
        mOverflow.push_back(std::move(pair));
        chosen = mOverflow.back()[mHalf].GetBuffer();
      }
    }
    if (!chosen->IsLocked()) {
      const QSResultEnum result = chosen->Lock();
      if (result != QS_OK) return result;
      if (!chosen->GetMemory() || chosen->GetFree() < count) return QS_FAIL;
    }
    const std::uint32_t start = chosen->Take(count);
    out = reinterpret_cast<Element*>(chosen->GetMemory()) + start;
    if (range) *range = {start, count, chosen};
    return QS_OK;
  }

  bool IsBegun() const { return mBegun; }
  Buffer* GetPrimaryBuffer() const { return mPrimary[mHalf].GetBuffer(); }
  std::size_t GetOverflowCount() const { return mOverflow.size(); }
  Buffer* GetOverflowBuffer(std::size_t i) const { return mOverflow[i][mHalf].GetBuffer(); }

 private:
  using Pair = std::array<W, 2>;

  Render* mRender = nullptr;
  bool mBegun = false;
  int mHalf = 0;  // never changes: the second buffer of every pair stays idle
  Pair mPrimary;
  std::uint32_t mStep;
  std::vector<Pair> mOverflow;
  std::size_t mFullPrefix = 0;  // overflow pairs before it have less than mFullBelow free
  std::uint32_t mFullBelow = 0;
};

template <class V>
using VertexCache = BufferDoubleCache<VertexBuffer<V>>;
using IndexCache16 = BufferDoubleCache<IndexBuffer<std::uint16_t>>;
using IndexCache32 = BufferDoubleCache<IndexBuffer<std::uint32_t>>;

// The renderer's cache of vertex type V; null before InitRender.
template <class V>
VertexCache<V>* GetVertexCache(const Render& render) {
  return static_cast<VertexCache<V>*>(render.GetVertexCache(V::kFormatIndex));
}

template <class V>
class BufferDoubleCacheCreatorConcrete final : public BufferDoubleCacheCreator {
 public:
  QSResultEnum Create(Render* render, std::uint32_t vertexCapacity, std::uint32_t overflowStep,
                      std::unique_ptr<BufferDoubleCacheBase>& out) const override {
    std::unique_ptr<VertexCache<V>> cache;
    const QSResultEnum result = VertexCache<V>::Create(render, vertexCapacity, overflowStep, cache);
    if (result == QS_OK) out = std::move(cache);
    return result;
  }
};

}  // namespace render
