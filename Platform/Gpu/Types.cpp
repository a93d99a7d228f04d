/*
 * Turns the plain device values into text for messages and derives two sizes from them: the byte
 * layout of a vertex from its flexible format bits, and how many vertices a draw of a given
 * primitive count reads.
 */
#include "Platform/Gpu/Types.h"

namespace gpu {

// Each name function returns "?" for a value outside its enumeration, such as an integer cast to
// the enum type.
const char* ResultName(Result result) {
  switch (result) {
    case Result::Ok: return "Ok";
    case Result::Fail: return "Fail";
    case Result::InvalidCall: return "InvalidCall";
    case Result::DeviceLost: return "DeviceLost";
    case Result::DeviceNotReset: return "DeviceNotReset";
    case Result::DriverInternalError: return "DriverInternalError";
    case Result::OutOfVideoMemory: return "OutOfVideoMemory";
    case Result::OutOfMemory: return "OutOfMemory";
    case Result::NotAvailable: return "NotAvailable";
  }
  return "?";
}

const char* FormatName(Format format) {
  switch (format) {
    case Format::Unknown: return "Unknown";
    case Format::A8R8G8B8: return "A8R8G8B8";
    case Format::X8R8G8B8: return "X8R8G8B8";
    case Format::D24S8: return "D24S8";
    case Format::Dxt1: return "DXT1";
    case Format::Dxt2: return "DXT2";
    case Format::Dxt3: return "DXT3";
    case Format::Dxt4: return "DXT4";
    case Format::Dxt5: return "DXT5";
    case Format::Index16: return "Index16";
    case Format::Index32: return "Index32";
  }
  return "?";
}

bool IsDxt(Format format) {
  return format == Format::Dxt1 || format == Format::Dxt2 || format == Format::Dxt3 ||
         format == Format::Dxt4 || format == Format::Dxt5;
}

// Walks the elements in their fixed memory order, giving each present one the running byte offset
// and then advancing it by that element's size: 4 bytes per float for position and texture
// coordinates, 12 for the normal, 4 for each packed colour. For example kXyz | kDiffuse |
// TexCount(1), with set 0 at two components, puts diffuse at 12 and texture set 0 at 16, for a
// size of 24.
VertexLayout DecodeFvf(std::uint32_t bits) {
  VertexLayout layout;
  // The upper 16 bits carry the per-set texture coordinate sizes, so all of them are accepted; any
  // other bit outside the named masks makes the format unknown.
  const std::uint32_t known = fvf::kPositionMask | fvf::kNormal | fvf::kDiffuse |
                              fvf::kSpecular | fvf::kTexCountMask | 0xFFFF0000u;
  if ((bits & ~known) != 0) return layout;
  std::uint32_t offset = 0;
  switch (bits & fvf::kPositionMask) {
    case fvf::kXyz: layout.positionComponents = 3; break;
    case fvf::kXyzw: layout.positionComponents = 4; break;
    default: return layout;  // no position, or a kind this device does not draw
  }
  offset += 4 * layout.positionComponents;
  if (bits & fvf::kNormal) {
    layout.normalOffset = static_cast<std::int32_t>(offset);
    offset += 12;
  }
  if (bits & fvf::kDiffuse) {
    layout.diffuseOffset = static_cast<std::int32_t>(offset);
    offset += 4;
  }
  if (bits & fvf::kSpecular) {
    layout.specularOffset = static_cast<std::int32_t>(offset);
    offset += 4;
  }
  // The count field can hold up to 15, but only kMaxTexSets sets fit the layout's arrays, so a
  // larger count returns a fresh invalid layout rather than the partly filled one.
  layout.texSets = (bits & fvf::kTexCountMask) >> fvf::kTexCountShift;
  if (layout.texSets > fvf::kMaxTexSets) return VertexLayout{};
  for (std::uint32_t set = 0; set < layout.texSets; ++set) {
    // Indexed by each set's 2-bit code, the reverse of fvf::TexCoordSize: code 0 is two
    // components, 1 is three, 2 is four and 3 is one.
    static constexpr std::uint32_t kComponents[4] = {2, 3, 4, 1};
    layout.texComponents[set] = kComponents[(bits >> (16 + 2 * set)) & 3u];
    layout.texOffset[set] = offset;
    offset += 4 * layout.texComponents[set];
  }
  layout.size = offset;
  layout.valid = true;
  return layout;
}

const char* PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList: return "PointList";
    case PrimitiveType::LineList: return "LineList";
    case PrimitiveType::LineStrip: return "LineStrip";
    case PrimitiveType::TriangleList: return "TriangleList";
    case PrimitiveType::TriangleStrip: return "TriangleStrip";
    case PrimitiveType::TriangleFan: return "TriangleFan";
  }
  return "?";
}

// Lists read a fixed number of vertices per primitive, while strips and fans share all but the
// first: 10 triangles read 30 vertices as a list and 12 as a strip or fan.
std::uint64_t VerticesForPrimitives(PrimitiveType type, std::uint64_t count) {
  switch (type) {
    case PrimitiveType::PointList: return count;
    case PrimitiveType::LineList: return 2 * count;
    case PrimitiveType::LineStrip: return count + 1;
    case PrimitiveType::TriangleList: return 3 * count;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return count + 2;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

const char* RenderStateName(RenderState state) {
  switch (state) {
    case RenderState::ZEnable: return "ZEnable";
    case RenderState::ZWriteEnable: return "ZWriteEnable";
    case RenderState::AlphaBlendEnable: return "AlphaBlendEnable";
    case RenderState::SrcBlend: return "SrcBlend";
    case RenderState::DestBlend: return "DestBlend";
    case RenderState::SeparateAlphaBlendEnable: return "SeparateAlphaBlendEnable";
    case RenderState::SrcBlendAlpha: return "SrcBlendAlpha";
    case RenderState::DestBlendAlpha: return "DestBlendAlpha";
    case RenderState::CullMode: return "CullMode";
    case RenderState::ScissorTestEnable: return "ScissorTestEnable";
    case RenderState::ColorVertex: return "ColorVertex";
    case RenderState::AmbientMaterialSource: return "AmbientMaterialSource";
    case RenderState::SpecularMaterialSource: return "SpecularMaterialSource";
    case RenderState::Count: break;
  }
  return "?";
}

const char* SamplerStateName(SamplerState state) {
  switch (state) {
    case SamplerState::MinFilter: return "MinFilter";
    case SamplerState::MagFilter: return "MagFilter";
    case SamplerState::MipFilter: return "MipFilter";
    case SamplerState::AddressU: return "AddressU";
    case SamplerState::AddressV: return "AddressV";
    case SamplerState::MaxAnisotropy: return "MaxAnisotropy";
    case SamplerState::Count: break;
  }
  return "?";
}

}  // namespace gpu
