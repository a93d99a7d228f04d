/*
 * Implements the recording renderer. Every device operation formats its arguments into one string
 * and hands it to Note, which appends "name arguments" to `calls` while `log` is set and fails the
 * operation when its name is in `failing`. Most operations first ask Quiet() and return QS_OK
 * without building any strings. Buffers and textures keep their memory in byte vectors. Texture
 * rows are padded so PaddingIntact can detect writes that ignore the pitch. Shaders and their
 * variables carry names such as "geom.colour" that appear in the log. Creation counters give
 * buffers and textures names in creation order.
 */
#include "tests/support/RecordingRender.h"

#include <cstdio>
#include <sstream>

#include "Core/Render/VertexFormat.h"

namespace test {

namespace {

std::string Join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// "v0#3": kind, format index or index bits, and the order of creation.
std::string BufferName(char kind, int number, int made) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%d#%d", kind, number, made);
  return text;
}

// Integers get their own overloads so they print exactly; through %g, 1234567 would read
// "1.23457e+06".
std::string Number(std::uint32_t value) { return std::to_string(value); }
std::string Number(int value) { return std::to_string(value); }

// Logs each value set under "shader.variable". Only SetMatrix returns early when the renderer is
// quiet; the other setters always go through Note.
class RecordingScalarVariable final : public render::ShaderScalarVariableImpl {
 public:
  RecordingScalarVariable(RecordingRender* render, std::string name) : mRender(render), mName(std::move(name)) {}
  QSResultEnum SetMatrix(const math::Matrix4& m) override {
    if (mRender->Quiet()) return QS_OK;
    // Only matrix entries 0, 5, 12 and 13 are logged.
    return mRender->Note("SetMatrix", Join({mName, Number(m.m[0]), Number(m.m[5]), Number(m.m[12]), Number(m.m[13])}));
  }
  QSResultEnum SetVector4(const float v[4]) override {
    return mRender->Note("SetVector", Join({mName, Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])}));
  }
  QSResultEnum SetVector3(const float v[3]) override {
    // Vectors are always logged with four components: a 3-vector gets "1" appended, and a 2-vector
    // gets "0 1", e.g. {2, 3} logs "2 3 0 1".
    return mRender->Note("SetVector", Join({mName, Number(v[0]), Number(v[1]), Number(v[2]), "1"}));
  }
  QSResultEnum SetVector2(const float v[2]) override {
    return mRender->Note("SetVector", Join({mName, Number(v[0]), Number(v[1]), "0", "1"}));
  }
  QSResultEnum SetFloat(float value) override { return mRender->Note("SetFloat", Join({mName, Number(value)})); }

 private:
  RecordingRender* mRender;
  std::string mName;
};

class RecordingTextureVariable final : public render::ShaderTextureVariableImpl {
 public:
  RecordingTextureVariable(RecordingRender* render, std::string name) : mRender(render), mName(std::move(name)) {}
  QSResultEnum SetTexture(render::Texture* texture) override {
    if (mRender->Quiet()) return QS_OK;
    // A null texture logs as "null".
    return mRender->Note("SetTexture", Join({mName, RecordingRender::NameOf(texture)}));
  }

 private:
  RecordingRender* mRender;
  std::string mName;
};

}  // namespace

MemoryBuffer::MemoryBuffer(RecordingRender* render, std::uint32_t elementSize, std::uint32_t count,
                           int formatIndex, bool dynamic, std::string name)
    : Buffer(render, elementSize, count, formatIndex), mDynamic(dynamic), mName(std::move(name)) {}

// Memory is zero-filled, elementSize × count bytes. The size is widened to size_t before
// multiplying, so 24-byte elements × 1000 give 24000 bytes without 32-bit overflow. A second
// Create fails and leaves the memory untouched.
QSResultEnum MemoryBuffer::Create() {
  if (mCreated) return QS_FAIL;
  mBytes.assign(std::size_t{GetElementSize()} * GetCount(), 0);
  mCreated = true;
  return QS_OK;
}

// Hands the base the start of the memory. mLocks counts only locks that succeeded.
QSResultEnum MemoryBuffer::Lock() {
  if (!mCreated || IsLocked()) return QS_FAIL;
  SetLocked(mBytes.data());
  ++mLocks;
  return QS_OK;
}

QSResultEnum MemoryBuffer::Unlock() {
  if (!IsLocked()) return QS_FAIL;
  SetUnlocked();
  return QS_OK;
}

// Textures from CreateTexture start at 0 × 0. Their size comes later from CreateRenderTarget or
// CreateDynamic.
MemoryTexture::MemoryTexture(RecordingRender* render, std::string name, std::uint32_t width, std::uint32_t height)
    : Texture(render), mRecorder(render), mName(std::move(name)) {
  mWidth = width;
  mHeight = height;
}

// The whole block, rows included, is filled with kPadding. A copy then overwrites only each row's
// first rowBytes, and the padding shows whether it was left alone. Example: rowBytes 8, 3 rows
// gives a pitch of 20 and 60 bytes.
QSResultEnum MemoryTexture::Allocate(std::uint32_t rowBytes, std::uint32_t rows) {
  mRowBytes = rowBytes;
  mPitch = rowBytes + kPitchPadding;
  mBytes.assign(std::size_t{mPitch} * rows, kPadding);
  return QS_OK;
}

// Any earlier creation, of whatever usage, makes this fail. The usage is set before copying, so a
// failed copy still leaves the texture unable to be created again.
QSResultEnum MemoryTexture::CreateFromImage(render::ImageData& image) {
  if (mRecorder->failing.count("CreateFromImage") || mUsage != Usage::None) return QS_FAIL;
  mUsage = Usage::Image;
  mKind = image.GetKind();
  Allocate(image.GetRowBytes(), image.GetSurfaceRows());
  if (CopyImage(image, mBytes.data(), mPitch, image.GetSurfaceRows()) != QS_OK) return QS_FAIL;
  // Level 0 lives in mBytes, so further levels start at 1 and are stored at index level − 1. That
  // is why LevelPitch and LevelBytes subtract one.
  for (std::uint32_t level = 1; level < image.GetMipLevels(); ++level) {
    Level& next = mLevels.emplace_back();
    next.rowBytes = image.GetRowBytes(level);
    next.pitch = next.rowBytes + kPitchPadding;
    next.bytes.assign(std::size_t{next.pitch} * image.GetSurfaceRows(level), kPadding);
    if (CopyImageLevel(image, level, next.bytes.data(), next.pitch, image.GetSurfaceRows(level)) != QS_OK) {
      return QS_FAIL;
    }
  }
  return QS_OK;
}

// Four bytes a pixel, e.g. 64 × 32 gives rowBytes 256, a pitch of 268 and 8576 bytes.
QSResultEnum MemoryTexture::CreateRenderTarget(std::uint32_t width, std::uint32_t height) {
  if (mRecorder->failing.count("CreateRenderTarget") || mUsage != Usage::None) return QS_FAIL;
  mUsage = Usage::RenderTarget;
  mWidth = width;
  mHeight = height;
  return Allocate(width * 4, height);
}

QSResultEnum MemoryTexture::CreateDynamic(std::uint32_t width, std::uint32_t height) {
  if (mRecorder->failing.count("CreateDynamic") || mUsage != Usage::None) return QS_FAIL;
  mUsage = Usage::Dynamic;
  mWidth = width;
  mHeight = height;
  return Allocate(width * 4, height);
}

QSResultEnum MemoryTexture::OnRestore() {
  ++mRestored;
  return QS_OK;
}

QSResultEnum MemoryTexture::OnLost() {
  ++mLost;
  return QS_OK;
}

// size is the padded byte total divided by 4, e.g. a 2 × 2 dynamic texture has a pitch of 20 and a
// size of 20 × 2 / 4 = 10.
QSResultEnum MemoryTexture::Lock(std::uint32_t& size, std::uint32_t& pitch, void*& bits) {
  if (mUsage != Usage::Dynamic || mLocked) return QS_FAIL;
  mLocked = true;
  size = mPitch * mHeight / 4;
  pitch = mPitch;
  bits = mBytes.data();
  return QS_OK;
}

QSResultEnum MemoryTexture::Unlock() {
  if (!mLocked) return QS_FAIL;
  mLocked = false;
  return QS_OK;
}

// Bytes are read low first: bytes 30 20 10 FF give 0xFF102030. The top byte is cast so that
// shifting a value of 0x80 or more by 24 stays unsigned. An x past the width, or a row past the
// memory, gives 0.
std::uint32_t MemoryTexture::Pixel(std::uint32_t x, std::uint32_t y) const {
  const std::size_t at = std::size_t{y} * mPitch + std::size_t{x} * 4;
  if (x >= mWidth || at + 4 > mBytes.size()) return 0;
  return mBytes[at] | mBytes[at + 1] << 8 | mBytes[at + 2] << 16 | static_cast<std::uint32_t>(mBytes[at + 3]) << 24;
}

bool MemoryTexture::PaddingIntact() const {
  const auto intact = [](const std::vector<std::uint8_t>& bytes, std::size_t rowBytes, std::size_t pitch) {
    // A pitch of 0 means no memory was ever allocated. The loop is skipped and the texture counts
    // as intact.
    for (std::size_t row = 0; pitch != 0 && row < bytes.size() / pitch; ++row) {
      for (std::size_t i = rowBytes; i < pitch; ++i) {
        if (bytes[row * pitch + i] != kPadding) return false;
      }
    }
    return true;
  };
  if (!intact(mBytes, mRowBytes, mPitch)) return false;
  for (const Level& level : mLevels) {
    if (!intact(level.bytes, level.rowBytes, level.pitch)) return false;
  }
  return true;
}

RecordingShaderImpl::RecordingShaderImpl(RecordingRender* render, std::string name)
    : ShaderImpl(render), mRecorder(render), mName(std::move(name)) {}

QSResultEnum RecordingShaderImpl::CreateScalarVariable(const std::string& name, int,
                                                       std::unique_ptr<render::ShaderScalarVariableImpl>& out) {
  // As on the device: a scalar the pair lacks is made all the same and sets nothing there.
  out = std::make_unique<RecordingScalarVariable>(mRecorder, mName + "." + name);
  return QS_OK;
}

QSResultEnum RecordingShaderImpl::CreateTextureVariable(const std::string& name,
                                                        std::unique_ptr<render::ShaderTextureVariableImpl>& out) {
  // The check runs for every shader of this renderer, custom ones included.
  if (mRecorder->missingVariables.count(name)) return QS_FAIL;
  out = std::make_unique<RecordingTextureVariable>(mRecorder, mName + "." + name);
  return QS_OK;
}

RecordingRender::RecordingRender() = default;

RecordingRender::~RecordingRender() { ReleaseDeviceObjects(); }

QSResultEnum RecordingRender::Init(std::uint32_t width, std::uint32_t height) {
  render::RenderInitParam param;
  param.width = width;
  param.height = height;
  return InitRender(nullptr, param);
}

// Failure does not depend on `log`, so a name in `failing` still fails when nothing is recorded,
// e.g. Note("SetShader", "geom") records "SetShader geom".
QSResultEnum RecordingRender::Note(const std::string& name, const std::string& arguments) {
  if (log) calls.push_back(arguments.empty() ? name : name + " " + arguments);
  return failing.count(name) ? QS_FAIL : QS_OK;
}

// Assumes the object was made by a RecordingRender, since the cast is unchecked.
std::string RecordingRender::NameOf(const render::Buffer* buffer) {
  return buffer ? static_cast<const MemoryBuffer*>(buffer)->Name() : "null";
}

std::string RecordingRender::NameOf(const render::Texture* texture) {
  return texture ? static_cast<const MemoryTexture*>(texture)->Name() : "null";
}

std::string RecordingRender::NameOf(const render::ShaderImpl* shader) {
  return shader ? static_cast<const RecordingShaderImpl*>(shader)->Name() : "null";
}

QSResultEnum RecordingRender::PrepareSwitchScreenMode() { return Note("PrepareSwitchScreenMode"); }

QSResultEnum RecordingRender::SwitchScreenMode(const render::RenderInitParam& param) {
  return Note("SwitchScreenMode", Join({Number(param.width), Number(param.height)}));
}

QSResultEnum RecordingRender::CreateTexture(std::unique_ptr<render::Texture>& out) {
  if (failing.count("CreateTexture")) return QS_FAIL;
  // The counter advances only on success, so a failed creation consumes no name; the first texture
  // is "t1".
  out = std::make_unique<MemoryTexture>(this, "t" + std::to_string(++mTexturesMade));
  return QS_OK;
}

std::unique_ptr<MemoryTexture> RecordingRender::MakeTexture(const std::string& name, std::uint32_t width,
                                                           std::uint32_t height) {
  return std::make_unique<MemoryTexture>(this, name, width, height);
}

// `failing` is checked against the shader's name ("geom", "mult", "tint"), not the creating
// method's, so failing "tint" fails only CreateShaderTexturedTint.
QSResultEnum RecordingRender::MakeShader(const std::string& name, std::unique_ptr<render::ShaderImpl>& out) {
  if (failing.count(name)) return QS_FAIL;
  out = std::make_unique<RecordingShaderImpl>(this, name);
  return QS_OK;
}

QSResultEnum RecordingRender::CreateShader(const std::string& vertexText, const std::string& pixelText,
                                           std::unique_ptr<render::ShaderImpl>& out) {
  if (failing.count("CreateShader")) return QS_FAIL;
  // Every custom shader is named "custom". Its source texts are kept for tests to read.
  auto shader = std::make_unique<RecordingShaderImpl>(this, "custom");
  shader->vertexText = vertexText;
  shader->pixelText = pixelText;
  out = std::move(shader);
  return QS_OK;
}

QSResultEnum RecordingRender::CreateShaderGeom(std::unique_ptr<render::ShaderImpl>& out) {
  return MakeShader("geom", out);
}

QSResultEnum RecordingRender::CreateShaderTexturedMult(std::unique_ptr<render::ShaderImpl>& out) {
  return MakeShader("mult", out);
}

QSResultEnum RecordingRender::CreateShaderTexturedTint(std::unique_ptr<render::ShaderImpl>& out) {
  return MakeShader("tint", out);
}

QSResultEnum RecordingRender::CreateVertexBuffer(const render::VertexFormat& format, std::uint32_t count,
                                                 bool dynamic, std::unique_ptr<render::Buffer>& out) {
  if (failing.count("CreateVertexBuffer")) return QS_FAIL;
  // Vertex and index buffers share one counter, so a vertex buffer of format 0 followed by a
  // 16-bit index buffer gives "v0#1" and "i16#2".
  auto buffer = std::make_unique<MemoryBuffer>(this, format.stride, count, format.index, dynamic,
                                               BufferName('v', format.index, ++mBuffersMade));
  const QSResultEnum result = buffer->Create();
  if (result == QS_OK) out = std::move(buffer);
  return result;
}

QSResultEnum RecordingRender::CreateIndexBuffer(std::uint32_t indexSize, std::uint32_t count, bool dynamic,
                                                std::unique_ptr<render::Buffer>& out) {
  if (failing.count("CreateIndexBuffer")) return QS_FAIL;
  // Index buffers have no vertex format, hence -1. The name carries the index width in bits, e.g.
  // 2-byte indices give "i16".
  auto buffer = std::make_unique<MemoryBuffer>(this, indexSize, count, -1, dynamic,
                                               BufferName('i', static_cast<int>(indexSize * 8), ++mBuffersMade));
  const QSResultEnum result = buffer->Create();
  if (result == QS_OK) out = std::move(buffer);
  return result;
}

QSResultEnum RecordingRender::Clear(std::uint32_t flags, const render::Color& c, float z, std::uint32_t stencil) {
  if (Quiet()) return QS_OK;
  return Note("Clear",
              Join({Number(flags), Number(c.r), Number(c.g), Number(c.b), Number(c.a), Number(z), Number(stencil)}));
}

QSResultEnum RecordingRender::BeginScene() { return Quiet() ? QS_OK : Note("BeginScene"); }
QSResultEnum RecordingRender::EndScene() { return Quiet() ? QS_OK : Note("EndScene"); }
QSResultEnum RecordingRender::DoPresent() { return Quiet() ? QS_OK : Note("Present"); }

QSResultEnum RecordingRender::SetRenderTarget(render::Texture* target) {
  return Quiet() ? QS_OK : Note("SetRenderTarget", NameOf(target));
}

QSResultEnum RecordingRender::SetShader(render::ShaderImpl* shader) {
  return Quiet() ? QS_OK : Note("SetShader", NameOf(shader));
}

QSResultEnum RecordingRender::SetVertexFormat(int formatIndex) {
  return Quiet() ? QS_OK : Note("SetVertexFormat", Number(formatIndex));
}

QSResultEnum RecordingRender::SetStreamSource(render::Buffer* vertexBuffer) {
  return Quiet() ? QS_OK : Note("SetStreamSource", NameOf(vertexBuffer));
}

QSResultEnum RecordingRender::SetIndices(render::Buffer* indexBuffer) {
  return Quiet() ? QS_OK : Note("SetIndices", NameOf(indexBuffer));
}

QSResultEnum RecordingRender::SetBlendMode(int mode) { return Quiet() ? QS_OK : Note("SetBlendMode", Number(mode)); }

QSResultEnum RecordingRender::EnableScissor(bool enable) {
  // int{enable} sends the bool through the integer overload, so it logs as 0 or 1.
  return Quiet() ? QS_OK : Note("EnableScissor", Number(int{enable}));
}

QSResultEnum RecordingRender::SetScissorRect(const render::ScissorRect& r) {
  if (Quiet()) return QS_OK;
  return Note("SetScissorRect", Join({Number(r.x), Number(r.y), Number(r.width), Number(r.height)}));
}

QSResultEnum RecordingRender::EnableDepth(bool enable, bool write) {
  return Quiet() ? QS_OK : Note("EnableDepth", Join({Number(int{enable}), Number(int{write})}));
}

// Hints are stored and counted even when quiet, and never go through Note, so they can neither be
// logged nor fail.
QSResultEnum RecordingRender::SetDrawHints(unsigned hints) {
  mHints = hints;
  ++hintChanges;
  return QS_OK;
}

QSResultEnum RecordingRender::DrawPrimitive(int type, std::uint32_t start, std::uint32_t count) {
  if (Quiet()) return QS_OK;
  // A hint value is pushed for each draw not skipped by Quiet. While `log` is on, hintsAtDraws
  // therefore lines up one to one with the draw lines in `calls`.
  hintsAtDraws.push_back(mHints);
  return Note("DrawPrimitive", Join({Number(type), Number(start), Number(count)}));
}

QSResultEnum RecordingRender::DrawIndexedPrimitive(int type, std::uint32_t indexSize, std::uint32_t start,
                                                   std::uint32_t count, std::uint32_t minVertex,
                                                   std::uint32_t vertexCount) {
  if (Quiet()) return QS_OK;
  hintsAtDraws.push_back(mHints);
  return Note("DrawIndexedPrimitive", Join({Number(type), Number(indexSize), Number(start), Number(count),
                                            Number(minVertex), Number(vertexCount)}));
}

}  // namespace test
