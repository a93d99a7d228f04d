#pragma once
// Plain values shared by the device, its objects and the shader compiler: result codes,
// formats, states and their values, the flexible vertex format bits and the records the
// device is created and queried with.

#include <cstdint>

namespace gpu {

enum class Result {
  Ok,
  Fail,                 // a generic failure (a shader that does not compile or link)
  InvalidCall,          // misuse: bad arguments, wrong order, wrong state
  DeviceLost,
  DeviceNotReset,
  DriverInternalError,  // the driver refused a call it should have taken
  OutOfVideoMemory,
  OutOfMemory,
  NotAvailable,         // a format or a device kind this machine does not offer
};

const char* ResultName(Result result);
inline bool Succeeded(Result result) { return result == Result::Ok; }

enum class Format {
  Unknown,
  A8R8G8B8,  // u32 per pixel, blue in the low byte
  X8R8G8B8,  // as A8R8G8B8 with the alpha byte ignored (reads as 255)
  D24S8,
  Dxt1,
  Dxt2,
  Dxt3,
  Dxt4,
  Dxt5,
  Index16,
  Index32,
};

const char* FormatName(Format format);
bool IsDxt(Format format);

enum class Pool {
  Default,  // lives on the device only; must be released before a reset
  Managed,  // the device keeps a copy and restores it by itself
};

// Usage bits of buffers and textures.
namespace usage {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kRenderTarget = 1u << 0;
inline constexpr std::uint32_t kDynamic = 1u << 1;
inline constexpr std::uint32_t kWriteOnly = 1u << 2;
}  // namespace usage

// Lock flags of buffers and textures.
namespace lock {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kDiscard = 1u << 0;  // dynamic objects only: the old contents go
}  // namespace lock

// Clear flags, with the values the engine passes through unchanged.
namespace clear {
inline constexpr std::uint32_t kTarget = 1;
inline constexpr std::uint32_t kZBuffer = 2;
inline constexpr std::uint32_t kStencil = 4;
}  // namespace clear

// Behaviour flags of device creation.
namespace create {
inline constexpr std::uint32_t kHardwareVertexProcessing = 1u << 0;
inline constexpr std::uint32_t kSoftwareVertexProcessing = 1u << 1;
inline constexpr std::uint32_t kMultithreaded = 1u << 2;
}  // namespace create

// Flexible vertex format bits: which elements a vertex holds, in this order in memory:
// position, normal, diffuse, specular, texture sets.
namespace fvf {
inline constexpr std::uint32_t kXyz = 0x2;
inline constexpr std::uint32_t kXyzw = 0x4002;
inline constexpr std::uint32_t kPositionMask = 0x400E;
inline constexpr std::uint32_t kNormal = 0x10;
inline constexpr std::uint32_t kDiffuse = 0x40;
inline constexpr std::uint32_t kSpecular = 0x80;
inline constexpr std::uint32_t kTexCountMask = 0xF00;
inline constexpr std::uint32_t kTexCountShift = 8;
inline constexpr std::uint32_t kMaxTexSets = 8;
// Texture set n's component count is coded at bit 16 + 2n: 2 → 0, 3 → 1, 4 → 2, 1 → 3.
constexpr std::uint32_t TexCoordSize(std::uint32_t set, std::uint32_t components) {
  std::uint32_t code = components == 1 ? 3u : components == 3 ? 1u : components == 4 ? 2u : 0u;
  return code << (16 + 2 * set);
}
constexpr std::uint32_t TexCount(std::uint32_t count) { return count << kTexCountShift; }
}  // namespace fvf

// Where each element of a vertex lies, decoded from format bits.
struct VertexLayout {
  bool valid = false;
  std::uint32_t size = 0;             // bytes of one vertex
  std::uint32_t positionComponents = 0;  // 3 or 4
  std::int32_t normalOffset = -1;     // -1: absent
  std::int32_t diffuseOffset = -1;
  std::int32_t specularOffset = -1;
  std::uint32_t texSets = 0;
  std::uint32_t texOffset[fvf::kMaxTexSets] = {};
  std::uint32_t texComponents[fvf::kMaxTexSets] = {};
};
// Unknown bits or an unsupported position kind give a layout that is not valid.
VertexLayout DecodeFvf(std::uint32_t bits);

enum class PrimitiveType {
  PointList,
  LineList,
  LineStrip,
  TriangleList,
  TriangleStrip,
  TriangleFan,
};

const char* PrimitiveName(PrimitiveType type);
// Vertices (or indices) that `count` primitives of `type` read; 0 for an unknown type.
std::uint64_t VerticesForPrimitives(PrimitiveType type, std::uint64_t count);

enum class RenderState {
  ZEnable,                  // bool
  ZWriteEnable,             // bool
  AlphaBlendEnable,         // bool
  SrcBlend,                 // Blend
  DestBlend,                // Blend
  SeparateAlphaBlendEnable,  // bool
  SrcBlendAlpha,            // Blend
  DestBlendAlpha,           // Blend
  CullMode,                 // Cull
  ScissorTestEnable,        // bool
  // Stored only: the shaders do all shading.
  ColorVertex,              // bool
  AmbientMaterialSource,    // MaterialSource
  SpecularMaterialSource,   // MaterialSource
  Count,
};

enum class Blend : std::uint32_t { Zero, One, SrcAlpha, InvSrcAlpha, Count };

// Which winding is removed, as seen on the target (y growing downwards).
enum class Cull : std::uint32_t { None, Clockwise, CounterClockwise, Count };

enum class MaterialSource : std::uint32_t { Material, Color1, Color2, Count };

enum class SamplerState {
  MinFilter,      // TextureFilter
  MagFilter,      // TextureFilter
  MipFilter,      // TextureFilter (None, Point or Linear)
  AddressU,       // TextureAddress
  AddressV,       // TextureAddress
  MaxAnisotropy,  // 1 and up
  Count,
};

enum class TextureFilter : std::uint32_t { None, Point, Linear, Anisotropic, Count };
enum class TextureAddress : std::uint32_t { Wrap, Clamp, Count };

// Texture stage states are stored without effect: the shaders do all shading.
enum class TextureStageState { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, Count };
enum class TextureOp : std::uint32_t { Disable, SelectArg1, SelectArg2, Modulate, Count };
enum class TextureArg : std::uint32_t { Diffuse, Current, Texture, Count };

const char* RenderStateName(RenderState state);
const char* SamplerStateName(SamplerState state);

struct DisplayMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t refreshRate = 0;  // 0: unknown
  Format format = Format::Unknown;
};

enum class SwapEffect { Discard, Flip, Copy };
enum class PresentInterval { Default, One, Immediate };

struct PresentParameters {
  std::uint32_t backBufferWidth = 0;   // 0 when windowed: the window's size
  std::uint32_t backBufferHeight = 0;
  Format backBufferFormat = Format::Unknown;  // Unknown when windowed: the desktop format
  std::uint32_t backBufferCount = 1;   // 0 counts as 1
  SwapEffect swapEffect = SwapEffect::Discard;
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  Format autoDepthStencilFormat = Format::Unknown;
  std::uint32_t fullScreenRefreshRate = 0;
  PresentInterval presentationInterval = PresentInterval::Default;
  std::uint32_t flags = 0;
};

// Shader versions are (major << 8) | minor.
constexpr std::uint32_t ShaderVersion(std::uint32_t major, std::uint32_t minor) {
  return (major << 8) | minor;
}

struct Caps {
  std::uint32_t maxPrimitiveCount = 0;
  std::uint32_t maxTextureWidth = 0;
  std::uint32_t maxTextureHeight = 0;
  std::uint32_t maxVertexIndex = 0;
  std::uint32_t maxTextureBlendStages = 0;
  std::uint32_t vertexShaderVersion = 0;
  std::uint32_t pixelShaderVersion = 0;
  std::uint32_t maxAnisotropy = 1;
  bool scissorTest = false;
  bool anisotropicMinFilter = false;
  bool anisotropicMagFilter = false;
};

// Pixels; the rectangle covers [left, right) × [top, bottom).
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

struct Viewport {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
};

struct LockedRect {
  std::int32_t pitch = 0;  // bytes from one row (of DXT blocks: one block row) to the next
  void* bits = nullptr;
};

struct SurfaceDesc {
  Format format = Format::Unknown;
  std::uint32_t usage = usage::kNone;
  Pool pool = Pool::Default;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The device's constant registers: four floats each, separate per stage.
inline constexpr std::uint32_t kVertexConstantRegisters = 256;
inline constexpr std::uint32_t kPixelConstantRegisters = 224;
inline constexpr std::uint32_t kMaxSamplers = 16;
inline constexpr std::uint32_t kMaxTextureStages = 8;

enum class ShaderStage { Vertex, Pixel };

}  // namespace gpu
