/*
 * Loads a mesh library resource: Parse reads a shared index array, a shared vertex array and mesh
 * records that each name a range of both plus a texture, and DoLoad then creates each distinct
 * texture through the renderer. Parse rewrites each mesh's indices to count from the mesh's first
 * vertex and builds its bounding box from them, so Mesh records carry raw pointers into mIndices
 * and mVertices. Those vectors are resized only in Parse before any mesh is read, and emptied in
 * Clear.
 */
#include "Core/Animation/MeshLibrary.h"

#include <set>

#include "Core/Animation/ByteReader.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileManager.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Resource/ResourceManager.h"

namespace lightwave {
namespace {

// Cap passed to ReadWholeFile: 64 MiB.
constexpr std::uint32_t kMaxFileSize = 64u << 20;
// Five f32 per vertex: x, y, z, u, v.
constexpr std::uint64_t kVertexBytes = 20;
constexpr std::uint64_t kMinMeshBytes = 4 + 4 + 16;  // two empty strings, four u32

}  // namespace

MeshLibrary::MeshLibrary() = default;

MeshLibrary::~MeshLibrary() = default;

QSResultEnum MeshLibrary::Destroy() { return resource::ResourceManager::Release<MeshLibrary>(this); }

// Images go with the meshes that point at them.
void MeshLibrary::Clear() {
  mMeshes.clear();
  mIndices.clear();
  mVertices.clear();
  mImages.clear();
}

// Linear search; with duplicate names the first mesh wins.
const Mesh* MeshLibrary::FindMesh(const std::string& name) const {
  for (const Mesh& mesh : mMeshes) {
    if (mesh.name == name) return &mesh;
  }
  return nullptr;
}

// Layout: index count and u32 indices, vertex count and vertices, mesh count and mesh records,
// then a version number.
QSResultEnum MeshLibrary::Parse(std::span<const std::uint8_t> bytes) {
  Clear();
  animation::ByteReader in(bytes);
  const auto fail = [&](const wchar_t* what) {
    QS_LOG(L"mesh library %s: %s at byte %d\n") << GetName() << what << static_cast<std::uint32_t>(in.Position());
    Clear();
    return QS_FAIL;
  };

  std::uint32_t indexCount = 0;
  // Holds is checked before resize, so a huge count fails instead of allocating and the reads
  // below cannot run short, which is why their results go unchecked.
  if (!in.U32(indexCount) || !in.Holds(indexCount, 4)) return fail(L"index count beyond the file");
  mIndices.resize(indexCount);
  for (std::uint32_t& index : mIndices) in.U32(index);

  std::uint32_t vertexCount = 0;
  if (!in.U32(vertexCount) || !in.Holds(vertexCount, kVertexBytes)) return fail(L"vertex count beyond the file");
  mVertices.resize(vertexCount);
  for (render::SVertex2D& vertex : mVertices) {
    float u = 0.0f, v = 0.0f;
    in.F32(vertex.x);
    in.F32(vertex.y);
    in.F32(vertex.z);
    in.F32(u);
    in.F32(v);
    // Fields the file does not carry: w is 1 and both colours have all bits set.
    vertex.w = 1.0f;
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.specular = 0xFFFFFFFFu;
    vertex.u = u;
    // Example: v = 0.25 in the file becomes 0.75.
    vertex.v = 1.0f - v;  // the exporter's v runs upwards
  }

  std::uint32_t meshCount = 0;
  // The count is bounded by the smallest mesh record before allocating.
  if (!in.U32(meshCount) || !in.Holds(meshCount, kMinMeshBytes)) return fail(L"mesh count beyond the file");
  mMeshes.resize(meshCount);
  // Each index is rewritten for its mesh, so it can belong to one mesh only.
  std::vector<bool> claimed(indexCount, false);
  for (Mesh& mesh : mMeshes) {
    std::string texture;
    std::uint32_t firstVertex = 0, firstIndex = 0;
    if (!in.String(mesh.name) || !in.String(texture) || !in.U32(firstVertex) || !in.U32(mesh.vertexCount) ||
        !in.U32(firstIndex) || !in.U32(mesh.indexCount)) {
      return fail(L"short mesh record");
    }
    mesh.textureName = base::WidenBytes(texture);
    // Summed in 64 bits so a range near the u32 limit cannot wrap past the check; it also keeps
    // firstIndex + indexCount in the loop below within u32.
    if (std::uint64_t{firstVertex} + mesh.vertexCount > vertexCount) return fail(L"mesh vertices out of range");
    if (std::uint64_t{firstIndex} + mesh.indexCount > indexCount) return fail(L"mesh indices out of range");
    mesh.vertices = mVertices.data() + firstVertex;
    mesh.indices = mIndices.data() + firstIndex;
    // Stored indices count from 1 over the whole array; drawn ones from the mesh's first
    // vertex. Each must land inside the mesh.
    for (std::uint32_t i = firstIndex; i < firstIndex + mesh.indexCount; ++i) {
      if (claimed[i]) return fail(L"index range shared with an earlier mesh");
      claimed[i] = true;
      const std::uint64_t stored = mIndices[i];
      // Example: firstVertex 10 and vertexCount 4 accept stored 11 to 14, rewritten to 0 to 3; 10
      // and 15 fail.
      if (stored <= firstVertex || stored - firstVertex - 1 >= mesh.vertexCount) {
        return fail(L"mesh index out of its vertex range");
      }
      mIndices[i] = static_cast<std::uint32_t>(stored - firstVertex - 1);
      const render::SVertex2D& vertex = mesh.vertices[mIndices[i]];
      mesh.box.AddPoint({vertex.x, vertex.y, vertex.z});
    }
  }

  std::uint32_t version = 0;
  if (!in.U32(version)) return fail(L"no version");
  // Only two version numbers are accepted; read last, so the whole file is parsed before a wrong
  // version is refused.
  if (version != 2011 && version != 2012) return fail(L"unknown version");
  return QS_OK;
}

// Reads, parses, then loads textures; the renderer is checked only after parsing, so a malformed
// file reports the parse error first.
QSResultEnum MeshLibrary::DoLoad() {
  std::string bytes;
  if (!base::ReadWholeFile(*file::FileManager::Instance(), GetName(), bytes, kMaxFileSize)) {
    QS_LOG(L"mesh library %s: cannot read\n") << GetName();
    return QS_FAIL;
  }
  if (Parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) != QS_OK) return QS_FAIL;
  if (!mRender) {
    QS_LOG(L"mesh library %s: no renderer for its textures\n") << GetName();
    Clear();
    return QS_FAIL;
  }
  const std::wstring folder = base::GetDirectory(GetName()) + L"images/";
  for (Mesh& mesh : mMeshes) {
    // One image per distinct texture name; meshes sharing a name share the image.
    auto [slot, added] = mImages.try_emplace(mesh.textureName);
    if (added) {
      const QSResultEnum result = mRender->CreateImage(folder + mesh.textureName, nullptr, slot->second);
      // A success that leaves the slot empty also fails; Clear drops that slot along with images
      // already made.
      if (result != QS_OK || !slot->second) {
        QS_LOG(L"mesh library %s: no texture %s\n") << GetName() << folder + mesh.textureName;
        Clear();
        // The renderer's own error is passed on when there is one.
        return result != QS_OK ? result : QS_FAIL;
      }
    }
    mesh.image = slot->second.get();
  }
  return QS_OK;
}

QSResultEnum MeshLibrary::DoUnLoad() {
  Clear();
  return QS_OK;
}

}  // namespace lightwave
