#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/Math/BoundingBox.h"
#include "Core/Render/Vertex.h"
#include "Core/Resource/Resource.h"

namespace render {
class Image;
class Render;
}  // namespace render

namespace lightwave {

// One textured mesh of a library: a range of the shared vertices and of the shared indices,
// the indices counted from the mesh's first vertex.
struct Mesh {
  std::string name;
  std::wstring textureName;
  const render::SVertex2D* vertices = nullptr;
  std::uint32_t vertexCount = 0;
  const std::uint32_t* indices = nullptr;
  std::uint32_t indexCount = 0;
  render::Image* image = nullptr;  // owned by the library
  math::BoundingBox box;           // over the vertices the mesh's indices name
};

// A library of textured meshes (".lib"); the layout is in MeshLibraryFormat.md. Textures
// are "images/" + name beside the library file.
class MeshLibrary : public resource::Resource {
 public:
  MeshLibrary();
  ~MeshLibrary() override;

  QSResultEnum Destroy() override;
  QSResultEnum DoLoad() override;
  QSResultEnum DoUnLoad() override;

  // Reads a library's bytes into this (unloaded) object, without textures; QS_FAIL, logged
  // and with nothing kept, for malformed data.
  QSResultEnum Parse(std::span<const std::uint8_t> bytes);
  void Clear();

  void SetRender(render::Render* render) { mRender = render; }
  // Exact name; null when absent.
  const Mesh* FindMesh(const std::string& name) const;
  const std::vector<Mesh>& GetMeshes() const { return mMeshes; }
  const std::vector<std::uint32_t>& GetIndices() const { return mIndices; }
  const std::vector<render::SVertex2D>& GetVertices() const { return mVertices; }

 private:
  render::Render* mRender = nullptr;
  std::vector<std::uint32_t> mIndices;
  std::vector<render::SVertex2D> mVertices;
  std::vector<Mesh> mMeshes;
  std::map<std::wstring, std::unique_ptr<render::Image>> mImages;
};

}  // namespace lightwave
