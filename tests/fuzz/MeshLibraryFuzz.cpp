// libFuzzer entry: any bytes as a mesh library. The reader takes it or refuses it with a log
// line; in a taken library every mesh lies inside the shared arrays and each of its indices
// names one of its own vertices.
#include <cstddef>
#include <cstdint>

#include "Core/Animation/MeshLibrary.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  lightwave::MeshLibrary library;
  if (library.Parse({data, size}) != QS_OK) {
    if (!library.GetMeshes().empty() || !library.GetVertices().empty()) fuzz::Fail("a refused library keeps data");
    return 0;
  }
  const auto& vertices = library.GetVertices();
  const auto& indices = library.GetIndices();
  for (const lightwave::Mesh& mesh : library.GetMeshes()) {
    if (mesh.vertexCount && (mesh.vertices < vertices.data() || mesh.vertices + mesh.vertexCount > vertices.data() + vertices.size()))
      fuzz::Fail("mesh vertices outside the array");
    if (mesh.indexCount && (mesh.indices < indices.data() || mesh.indices + mesh.indexCount > indices.data() + indices.size()))
      fuzz::Fail("mesh indices outside the array");
    for (std::uint32_t i = 0; i < mesh.indexCount; ++i) {
      if (mesh.indices[i] >= mesh.vertexCount) fuzz::Fail("an index outside its mesh");
      (void)mesh.vertices[mesh.indices[i]].x;
    }
  }
  return 0;
}
