#pragma once
// A renderer whose device operations append to a call log, with buffers, textures and
// shader pairs in memory. With `log` off the operations do nothing and succeed, which is
// what the benchmarks measure against.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Render/Buffer.h"
#include "Core/Render/ImageData.h"
#include "Core/Render/Render.h"
#include "Core/Render/Shaders/ShaderImpl.h"
#include "Core/Render/Texture.h"

namespace test {

class RecordingRender;

class MemoryBuffer final : public render::Buffer {
 public:
  MemoryBuffer(RecordingRender* render, std::uint32_t elementSize, std::uint32_t count, int formatIndex,
               bool dynamic, std::string name);

  // Fails when there is no memory yet or the buffer is locked.
  QSResultEnum Lock() override;
  // Fails when the buffer is not locked.
  QSResultEnum Unlock() override;
  QSResultEnum OnRestore() override { return QS_OK; }
  QSResultEnum OnLost() override { return QS_OK; }
  // Fails when the memory exists already.
  QSResultEnum Create() override;

  const std::string& Name() const { return mName; }
  // The whole memory, readable after the buffer is unlocked.
  const std::vector<std::uint8_t>& Bytes() const { return mBytes; }
  bool IsDynamic() const { return mDynamic; }
  int LockCount() const { return mLocks; }

 private:
  std::vector<std::uint8_t> mBytes;
  bool mCreated = false;
  bool mDynamic;
  int mLocks = 0;
  std::string mName;
};

// A texture in memory. Its rows lie kPitchPadding bytes further apart than they are wide,
// the padding filled with kPadding, so that a copy that ignores the pitch shows.
class MemoryTexture final : public render::Texture {
 public:
  enum class Usage { None, Image, RenderTarget, Dynamic };
  static constexpr std::uint32_t kPitchPadding = 12;
  static constexpr std::uint8_t kPadding = 0xCD;

  MemoryTexture(RecordingRender* render, std::string name, std::uint32_t width = 0, std::uint32_t height = 0);

  // Each fails when its name is in the renderer's `failing` set or the texture was made.
  QSResultEnum CreateFromImage(render::ImageData& image) override;
  QSResultEnum CreateRenderTarget(std::uint32_t width, std::uint32_t height) override;
  QSResultEnum CreateDynamic(std::uint32_t width, std::uint32_t height) override;
  QSResultEnum OnRestore() override;
  QSResultEnum OnLost() override;
  // Dynamic textures only, and not while locked.
  QSResultEnum Lock(std::uint32_t& size, std::uint32_t& pitch, void*& bits) override;
  QSResultEnum Unlock() override;

  const std::string& Name() const { return mName; }
  Usage GetUsage() const { return mUsage; }
  render::ImageData::Kind GetKind() const { return mKind; }
  std::uint32_t Pitch() const { return mPitch; }
  const std::vector<std::uint8_t>& Bytes() const { return mBytes; }
  // The u32 at pixel (x, y) of a 32-bit texture.
  std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) const;
  // Levels past 0 of an image's texture, each with rows kPitchPadding bytes apart as level 0.
  std::size_t FurtherLevels() const { return mLevels.size(); }
  std::uint32_t LevelPitch(std::uint32_t level) const { return mLevels.at(level - 1).pitch; }
  const std::vector<std::uint8_t>& LevelBytes(std::uint32_t level) const { return mLevels.at(level - 1).bytes; }
  // Whether every byte between the end of a row and the next row's start is still kPadding,
  // in every level.
  bool PaddingIntact() const;
  bool IsLocked() const { return mLocked; }
  int LostCount() const { return mLost; }
  int RestoreCount() const { return mRestored; }

 private:
  QSResultEnum Allocate(std::uint32_t rowBytes, std::uint32_t rows);

  RecordingRender* mRecorder;
  std::string mName;
  Usage mUsage = Usage::None;
  render::ImageData::Kind mKind = render::ImageData::KindArgb;
  std::uint32_t mRowBytes = 0;
  std::uint32_t mPitch = 0;
  std::vector<std::uint8_t> mBytes;
  struct Level {
    std::uint32_t rowBytes = 0;
    std::uint32_t pitch = 0;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Level> mLevels;
  bool mLocked = false;
  int mLost = 0;
  int mRestored = 0;
};

class RecordingShaderImpl final : public render::ShaderImpl {
 public:
  RecordingShaderImpl(RecordingRender* render, std::string name);

  QSResultEnum CreateScalarVariable(const std::string& name, int table,
                                    std::unique_ptr<render::ShaderScalarVariableImpl>& out) override;
  QSResultEnum CreateTextureVariable(const std::string& name,
                                     std::unique_ptr<render::ShaderTextureVariableImpl>& out) override;

  const std::string& Name() const { return mName; }
  std::string vertexText;
  std::string pixelText;

 private:
  RecordingRender* mRecorder;
  std::string mName;
};

class RecordingRender : public render::Render {
 public:
  RecordingRender();
  ~RecordingRender() override;

  // Initialises for a width x height back buffer.
  QSResultEnum Init(std::uint32_t width = 800, std::uint32_t height = 600);

  QSResultEnum PrepareSwitchScreenMode() override;
  QSResultEnum SwitchScreenMode(const render::RenderInitParam& param) override;
  QSResultEnum CreateTexture(std::unique_ptr<render::Texture>& out) override;
  QSResultEnum CreateShader(const std::string& vertexText, const std::string& pixelText,
                            std::unique_ptr<render::ShaderImpl>& out) override;
  QSResultEnum CreateShaderGeom(std::unique_ptr<render::ShaderImpl>& out) override;
  QSResultEnum CreateShaderTexturedMult(std::unique_ptr<render::ShaderImpl>& out) override;
  QSResultEnum CreateShaderTexturedTint(std::unique_ptr<render::ShaderImpl>& out) override;
  QSResultEnum CreateVertexBuffer(const render::VertexFormat& format, std::uint32_t count, bool dynamic,
                                  std::unique_ptr<render::Buffer>& out) override;
  QSResultEnum CreateIndexBuffer(std::uint32_t indexSize, std::uint32_t count, bool dynamic,
                                 std::unique_ptr<render::Buffer>& out) override;
  bool CheckDevice() override { return deviceReady; }

  // A named texture of this renderer. CreateTexture names them "t1", "t2", ... in order.
  std::unique_ptr<MemoryTexture> MakeTexture(const std::string& name, std::uint32_t width = 64,
                                             std::uint32_t height = 64);

  // Appends a call to the log; fails when its name is in `failing`.
  QSResultEnum Note(const std::string& name, const std::string& arguments = {});
  // Nothing to note: no log and no failure asked for.
  bool Quiet() const { return !log && failing.empty(); }
  static std::string NameOf(const render::Buffer* buffer);
  static std::string NameOf(const render::Texture* texture);
  static std::string NameOf(const render::ShaderImpl* shader);

  using Render::ResetStateCaches;

  std::vector<std::string> calls;          // device operations in the order they ran
  bool log = true;                         // false: operations do nothing and succeed
  bool deviceReady = true;                 // what CheckDevice answers
  std::set<std::string> failing;           // operations (and creations) that fail
  std::set<std::string> missingVariables;  // variables the built-in pairs lack
  // Draw hints apart from `calls`: the ones in effect at each logged draw, and how often
  // they were set.
  std::vector<unsigned> hintsAtDraws;
  int hintChanges = 0;

 protected:
  QSResultEnum Clear(std::uint32_t flags, const render::Color& colour, float z, std::uint32_t stencil) override;
  QSResultEnum BeginScene() override;
  QSResultEnum EndScene() override;
  QSResultEnum DoPresent() override;
  QSResultEnum SetRenderTarget(render::Texture* target) override;
  QSResultEnum SetShader(render::ShaderImpl* shader) override;
  QSResultEnum SetVertexFormat(int formatIndex) override;
  QSResultEnum SetStreamSource(render::Buffer* vertexBuffer) override;
  QSResultEnum SetIndices(render::Buffer* indexBuffer) override;
  QSResultEnum SetBlendMode(int mode) override;
  QSResultEnum EnableScissor(bool enable) override;
  QSResultEnum SetScissorRect(const render::ScissorRect& rect) override;
  QSResultEnum EnableDepth(bool enable, bool write) override;
  QSResultEnum DrawPrimitive(int type, std::uint32_t start, std::uint32_t count) override;
  QSResultEnum DrawIndexedPrimitive(int type, std::uint32_t indexSize, std::uint32_t start, std::uint32_t count,
                                    std::uint32_t minVertex, std::uint32_t vertexCount) override;
  QSResultEnum SetDrawHints(unsigned hints) override;

 private:
  QSResultEnum MakeShader(const std::string& name, std::unique_ptr<render::ShaderImpl>& out);

  int mBuffersMade = 0;
  unsigned mHints = 0;
  int mTexturesMade = 0;
};

}  // namespace test
