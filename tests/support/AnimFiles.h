/*
 * Builds animation files and mesh libraries as little-endian bytes in memory. ByteWriter writes
 * 32-bit words low byte first, floats as their raw bit patterns, strings as a 32-bit length
 * followed by their bytes, and envelopes as a key count, pre, post and then each key. AnimFile and
 * MeshLibraryFile call it in a fixed order, and that order is the file layout, so reordering any
 * write changes what a reader sees.
 */
#pragma once
// Animation files and mesh libraries written byte by byte, for tests and fuzz seeds.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Animation/Envelope.h"

namespace test {

class ByteWriter {
 public:
  // Low byte first: 0x01020304 becomes the bytes 04 03 02 01.
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void F32(float value) {
    std::uint32_t bits = 0;
    // memcpy copies the bits without converting them, so 1.0f goes out as 0x3F800000, which is the
    // bytes 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    U32(bits);
  }
  // No terminator is written; the length prefix alone bounds the text, so "ab" becomes 02 00 00 00
  // 61 62.
  void String(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void Envelope(const animation::Envelope& envelope) {
    U32(static_cast<std::uint32_t>(envelope.keys.size()));
    U32(envelope.pre);
    U32(envelope.post);
    // Each key is written as value before time, then its shape, then every element of p.
    for (const animation::Key& key : envelope.keys) {
      F32(key.value);
      F32(key.time);
      U32(key.shape);
      for (float p : key.p) F32(p);
    }
  }
  std::vector<std::uint8_t> bytes;
};

// An envelope of linear keys (time, value).
inline animation::Envelope LinearEnvelope(std::initializer_list<std::pair<float, float>> keys) {
  animation::Envelope envelope;
  for (auto [time, value] : keys) {
    animation::Key key;
    key.time = time;
    key.value = value;
    key.shape = animation::ShapeLinear;
    envelope.keys.push_back(key);
  }
  return envelope;
}

struct AnimFileObject {
  std::string name = "object";
  std::string library = "null";
  std::string mesh = "null";
  // Storing index + 1 leaves 0 free to mean no parent, so the first object is referred to as 1.
  std::uint32_t parent = 0;  // index + 1, 0 for none
  std::uint32_t flag1 = 0, flag2 = 0;
  bool colour = false;
  std::array<animation::Envelope, 4> colourEnvelopes;
  std::array<animation::Envelope, 10> channels;  // empty envelopes evaluate to 0
};

// Scale channels at 1 unless given: an object that leaves a layer as it is.
inline AnimFileObject IdentityObject() {
  AnimFileObject object;
  for (int c = 6; c <= 8; ++c) object.channels[c] = LinearEnvelope({{0.0f, 1.0f}});
  return object;
}

// File bytes as a string, for readers that take one.
inline std::string Str(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

inline std::vector<std::uint8_t> AnimFile(float start, float end, const std::vector<AnimFileObject>& objects,
                                          const std::string& header = "test") {
  ByteWriter out;
  out.String(header);
  out.F32(start);
  out.F32(end);
  out.U32(static_cast<std::uint32_t>(objects.size()));
  for (const AnimFileObject& object : objects) {
    out.String(object.name);
    out.String(object.library);
    out.String(object.mesh);
    out.U32(object.parent);
    out.U32(object.flag1);
    out.U32(object.flag2);
    // The reader can only tell from this flag whether four colour envelopes follow, so the flag
    // and the conditional block below must stay in step.
    out.U32(object.colour ? 1 : 0);
    if (object.colour) {
      for (const auto& envelope : object.colourEnvelopes) out.Envelope(envelope);
    }
    // All ten channels are written even when empty; an empty envelope still costs 12 bytes (count
    // 0, pre, post).
    for (const auto& envelope : object.channels) out.Envelope(envelope);
  }
  return out.bytes;
}

struct MeshFileVertex {
  float x, y, z, u, v;
};
struct MeshFileMesh {
  std::string name;
  std::string texture;
  std::uint32_t firstVertex, vertexCount, firstIndex, indexCount;
};

inline std::vector<std::uint8_t> MeshLibraryFile(const std::vector<std::uint32_t>& indices,
                                                 const std::vector<MeshFileVertex>& vertices,
                                                 const std::vector<MeshFileMesh>& meshes, std::uint32_t version = 2012) {
  ByteWriter out;
  out.U32(static_cast<std::uint32_t>(indices.size()));
  // The index list is prefixed with its count, then each index takes four bytes.
  for (std::uint32_t index : indices) out.U32(index);
  out.U32(static_cast<std::uint32_t>(vertices.size()));
  for (const MeshFileVertex& v : vertices) {
    // Each vertex is five floats, 20 bytes, in the order x, y, z, u, v.
    for (float f : {v.x, v.y, v.z, v.u, v.v}) out.F32(f);
  }
  out.U32(static_cast<std::uint32_t>(meshes.size()));
  for (const MeshFileMesh& mesh : meshes) {
    out.String(mesh.name);
    out.String(mesh.texture);
    for (std::uint32_t value : {mesh.firstVertex, mesh.vertexCount, mesh.firstIndex, mesh.indexCount}) out.U32(value);
  }
  // The version word comes last, after every mesh record.
  out.U32(version);
  return out.bytes;
}

}  // namespace test
