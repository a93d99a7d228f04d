/*
 * Loads animation files and their mesh libraries through the resource manager into a recording
 * render, then checks what is read: objects with their channels, colour envelopes, flags and
 * parents, meshes shared from a library beside the animation file with textures from its images
 * folder, and loads that fail and log when a piece is missing. The fixture builds on the
 * layered-image test, which writes files with Put. It starts the render and gives each AnimData
 * that render before loading it. Parse is then fed truncated and patched byte buffers, for
 * animations and libraries alike, to show that each broken length, count or range is refused and
 * leaves nothing behind.
 */
#include "Core/Animation/AnimData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Animation/MeshLibrary.h"
#include "Core/Render/Image.h"
#include "Core/Resource/ResourceManager.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/AnimFiles.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using animation::AnimData;
using lightwave::MeshLibrary;
using resource::ResourceManager;

using test::Str;

// A quad of four vertices in the middle of a library of six; indices count from 1.
std::vector<std::uint8_t> QuadLibrary(std::uint32_t version = 2012) {
  // Library vertices 0 and 5 lie far outside the quad, so any bounds or indices that counted them
  // would show it; v values of 0.25 and 1 are flipped on load to 0.75 and 0.
  const std::vector<test::MeshFileVertex> vertices = {
      {99, 99, 0, 0, 0}, {0, 0, 0, 0, 0.25f}, {10, 0, 0, 1, 0.25f}, {10, 20, 1, 1, 1}, {0, 20, 0, 0, 1}, {-50, -50, 0, 0, 0}};
  // Vertices 1-4 are the mesh's: stored 2..5 become 0..3.
  return test::MeshLibraryFile({2, 3, 4, 2, 4, 5}, vertices, {{"quad", "skin.png", 1, 4, 0, 6}}, version);
}

// Every other field comes from test::IdentityObject, so whether a mesh is loaded turns only on the
// library and mesh names set here.
test::AnimFileObject MeshObject(const std::string& library, const std::string& mesh) {
  test::AnimFileObject object = test::IdentityObject();
  object.library = library;
  object.mesh = mesh;
  return object;
}

class AnimDataTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, and every Load below hands the
    // AnimData this render.
    ASSERT_EQ(render.Init(), QS_OK);
  }
  // A 2 by 2 image whose four pixels are all 0xFFFFFFFF; the mesh test checks for width 2 to see
  // that this file was the one loaded.
  void PutTexture(const std::string& path) { Put(path, test::PngFile(std::vector<std::uint32_t>(4, 0xFFFFFFFFu), 2, 2)); }

  // Loads the animation of that name; the handle keeps it.
  QSResultEnum Load(const std::wstring& name, resource::ResourcePtr& handle) {
    // Get hands back the one resource kept under that name, so another handle to the same name
    // shares it; SetRender comes before Load so that the load uses the recording render.
    handle = ResourceManager::Get<AnimData>(name);
    auto* data = handle.As<AnimData>();
    data->SetRender(&render);
    return data->Load();
  }

  // Initialised in SetUp and given to every AnimData that Load sets up.
  test::RecordingRender render;
};

TEST_F(AnimDataTest, ReadsObjectsChannelsColourAndParents) {
  test::AnimFileObject root = test::IdentityObject();
  root.name = "root";
  root.flag1 = 1;
  root.flag2 = 2;  // only 1 counts as set
  root.channels[animation::ChannelPositionX] = test::LinearEnvelope({{0, 0}, {2, 8}});
  test::AnimFileObject child = test::IdentityObject();
  child.name = "child";
  child.library = "screen_res";
  child.mesh = "anything";
  // Parents in the file count from 1: a stored 1 becomes object 0, while root keeps the identity
  // object's parent and reads as having none.
  child.parent = 1;
  child.colour = true;
  // A single key holds its value at every time, so the tint still gives 0.5 at time 3, well past
  // the key.
  child.colourEnvelopes[animation::ColorTint] = test::LinearEnvelope({{0, 0.5f}});
  Put("fx/a.anim", Str(test::AnimFile(0.5f, 2.0f, {root, child}, "made here")));

  resource::ResourcePtr handle;
  ASSERT_EQ(Load(L"fx/a.anim", handle), QS_OK);
  const auto* data = handle.As<AnimData>();
  EXPECT_EQ(data->GetHeader(), "made here");
  EXPECT_EQ(data->GetStartTime(), 0.5f);
  EXPECT_EQ(data->GetEndTime(), 2.0f);
  ASSERT_EQ(data->GetObjectCount(), 2u);
  const animation::AnimObject* first = data->GetObject(0);
  EXPECT_EQ(first->name, "root");
  EXPECT_FALSE(first->hasParent);
  EXPECT_TRUE(first->flag1);
  EXPECT_FALSE(first->flag2);
  EXPECT_FALSE(first->hasColor);
  // Linear from 0 at time 0 to 8 at time 2 gives 4 at time 1.
  EXPECT_FLOAT_EQ(first->channels[animation::ChannelPositionX].Evaluate(1.0f), 4.0f);
  const animation::AnimObject* second = data->GetObject(1);
  EXPECT_TRUE(second->hasParent);
  EXPECT_EQ(second->parent, 0u);
  EXPECT_TRUE(second->hasColor);
  EXPECT_FLOAT_EQ(second->color[animation::ColorTint].Evaluate(3.0f), 0.5f);
  // A library named screen_res gives no mesh, whatever mesh name the object carries.
  EXPECT_EQ(second->mesh, nullptr);
  // An index past the last object gives null rather than failing.
  EXPECT_EQ(data->GetObject(2), nullptr);

  // One resource per name; the last handle unloads and deletes it.
  resource::ResourcePtr again = ResourceManager::Get<AnimData>(L"fx/a.anim");
  EXPECT_EQ(again.Get(), handle.Get());
  // Count 2: the first handle and this one.
  EXPECT_EQ(again.GetCount(), 2);
  again.Release();
  EXPECT_EQ(handle.Release(), QS_OK);
  resource::ResourcePtr fresh = ResourceManager::Get<AnimData>(L"fx/a.anim");
  // A resource under the same name that is not loaded shows the old one was deleted rather than
  // kept.
  EXPECT_FALSE(fresh->IsLoaded());
}

TEST_F(AnimDataTest, ObjectsWithoutAMeshNeedNoLibrary) {
  // A library named null or screen_res, or a mesh named null, gives no mesh; no library file is
  // written, so a load that looked for one would fail.
  for (const auto& [library, mesh] : std::vector<std::pair<std::string, std::string>>{
           {"null", "quad"}, {"screen_res", "quad"}, {"lib", "null"}, {"null", "null"}}) {
    SCOPED_TRACE(library + "/" + mesh);
    Put("fx/a.anim", Str(test::AnimFile(0, 1, {MeshObject(library, mesh)})));
    resource::ResourcePtr handle;
    EXPECT_EQ(Load(L"fx/a.anim", handle), QS_OK);
    EXPECT_EQ(handle.As<AnimData>()->GetObject(0)->mesh, nullptr);
    // Released each round so that the next Get builds a new resource, which reads the rewritten
    // file.
    handle.Release();
  }
}

TEST_F(AnimDataTest, MeshesComeFromTheLibraryBesideTheFileWithTheirTextures) {
  // The library name parts resolves to parts.lib in the animation's own folder, and the texture to
  // images/skin.png beside it.
  Put("fx/parts.lib", Str(QuadLibrary()));
  PutTexture("fx/images/skin.png");
  Put("fx/a.anim", Str(test::AnimFile(0, 1, {MeshObject("parts", "quad"), MeshObject("parts", "quad")})));
  resource::ResourcePtr handle;
  ASSERT_EQ(Load(L"fx/a.anim", handle), QS_OK);
  const lightwave::Mesh* mesh = handle.As<AnimData>()->GetObject(0)->mesh;
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(handle.As<AnimData>()->GetObject(1)->mesh, mesh);  // one library for both
  EXPECT_EQ(mesh->name, "quad");
  EXPECT_EQ(mesh->textureName, L"skin.png");
  ASSERT_NE(mesh->image, nullptr);
  EXPECT_EQ(mesh->image->GetWidth(), 2u);
  ASSERT_EQ(mesh->vertexCount, 4u);
  ASSERT_EQ(mesh->indexCount, 6u);
  // Stored 2, 3, 4, 2, 4, 5, less one for counting from 1 and less the vertex start of 1, give 0,
  // 1, 2, 0, 2, 3.
  EXPECT_EQ(std::vector<std::uint32_t>(mesh->indices, mesh->indices + 6), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  // Vertex 0 of the mesh is the library's vertex 1; v is flipped, the rest set.
  EXPECT_EQ(mesh->vertices[0].x, 0.0f);
  // Library vertex 1 has v 0.25, flipped to 1 - 0.25 = 0.75; mesh vertex 2 is library vertex 3,
  // whose v of 1 flips to 0.
  EXPECT_EQ(mesh->vertices[0].v, 0.75f);
  EXPECT_EQ(mesh->vertices[2].u, 1.0f);
  EXPECT_EQ(mesh->vertices[2].v, 0.0f);
  // The library vertices carry no w or colours; the mesh gets w 1 and all-ones diffuse and
  // specular.
  EXPECT_EQ(mesh->vertices[0].w, 1.0f);
  EXPECT_EQ(mesh->vertices[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(mesh->vertices[0].specular, 0xFFFFFFFFu);
  // The box covers the drawn vertices only.
  EXPECT_EQ(mesh->box.min.x, 0.0f);
  // Had library vertices 0 and 5 been counted, max.x would be 99 and min.x -50.
  EXPECT_EQ(mesh->box.max.x, 10.0f);
  EXPECT_EQ(mesh->box.max.y, 20.0f);
  EXPECT_EQ(mesh->box.max.z, 1.0f);
  // The library is a resource of its own, named by its path.
  EXPECT_EQ(ResourceManager::Get<MeshLibrary>(L"fx/parts.lib").GetCount(), 2);
}

TEST_F(AnimDataTest, MissingPiecesFailTheLoadAndAreLogged) {
  struct Case {
    const char* what;
    bool library, texture;
    std::string mesh;
    std::uint32_t version;
  };
  // 'Quad' differs from the library's 'quad' only in case, and the lookup does not match it;
  // version 2010 is refused while 2011 loads.
  const Case cases[] = {
      {"no library file", false, true, "quad", 2012},
      {"no texture", true, false, "quad", 2012},
      {"no such mesh", true, true, "Quad", 2012},
      {"old version", true, true, "quad", 2010},
      {"version 2011", true, true, "quad", 2011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing fx first keeps a file from an earlier case, such as the library, from turning up in
    // a case that leaves it out.
    std::filesystem::remove_all(dir / "fx");
    if (c.library) Put("fx/parts.lib", Str(QuadLibrary(c.version)));
    if (c.texture) PutTexture("fx/images/skin.png");
    Put("fx/a.anim", Str(test::AnimFile(0, 1, {MeshObject("parts", c.mesh)})));
    resource::ResourcePtr handle;
    // Only the 2011 case has every piece in place, so it alone should load.
    const bool good = c.version == 2011;
    EXPECT_EQ(Load(L"fx/a.anim", handle), good ? QS_OK : QS_FAIL);
    EXPECT_EQ(handle->IsLoaded(), good);
    if (!good) {
      // The debug output has to mention fx/, the folder of the missing or refused file.
      EXPECT_TRUE(Logged("fx/")) << system.debugOutput;
    }
    // Released so the next case's Load starts from a new resource, not the one that already
    // failed.
    handle.Release();
  }
  resource::ResourcePtr handle;
  // A missing animation file fails the load as well.
  EXPECT_EQ(Load(L"fx/none.anim", handle), QS_FAIL);
}

// Every prefix of a good file is refused, and so is every broken count, length and range.
TEST_F(AnimDataTest, MalformedAnimationsAreRefused) {
  // Colour on both objects puts colour envelopes into the file, so the truncation loop also cuts
  // through them.
  test::AnimFileObject object = test::IdentityObject();
  object.colour = true;
  object.colourEnvelopes[0] = test::LinearEnvelope({{0, 1}, {1, 0}});
  const std::vector<std::uint8_t> good = test::AnimFile(0, 1, {object, object});
  // Parse works on bytes alone, with no render or resource name.
  AnimData data;
  ASSERT_EQ(data.Parse(good), QS_OK);
  for (std::size_t size = 0; size < good.size(); ++size) {
    // Each size short of the whole file fails, and the failed parse drops the objects of the good
    // parse before it.
    ASSERT_EQ(data.Parse({good.data(), size}), QS_FAIL) << size;
    EXPECT_EQ(data.GetObjectCount(), 0u);
  }

  // Copies the good file and overwrites four bytes at offset with value, lowest byte first.
  const auto patched = [&](std::size_t offset, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  // Offsets: header string 4 + 4, start, end, count at 16; the first object's name at 20.
  const std::size_t count = 16, name = 20;
  // 20 + 4 + 6 for the length-prefixed name, then 4 + 4 for each of the two strings, puts the
  // parent at 46; the first key count is 16 bytes further, at 62.
  const std::size_t parent = name + 4 + 6 + 4 + 4 + 4 + 4;  // "object", "null", "null"
  const std::size_t firstKeyCount = parent + 16;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // With two objects in the file, a count of 3 sends the third read past the end, and a parent of
  // 3 names an object that does not exist.
  const Case cases[] = {
      {"header longer than the file", patched(0, 0xFFFFFFFFu)},
      {"object count past the file", patched(count, 0xFFFFFFFFu)},
      {"one object more", patched(count, 3)},
      {"name longer than the file", patched(name, 0x7FFFFFFFu)},
      {"parent past the objects", patched(parent, 3)},
      {"key count past the file", patched(firstKeyCount, 0x10000000u)},
      {"key count one too many", patched(firstKeyCount, 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(data.Parse(c.bytes), QS_FAIL) << c.what;
  // The last object as its own parent is in range.
  EXPECT_EQ(data.Parse(patched(parent, 2)), QS_OK);
  // A stored parent 2 counts from 1, so it reads as object index 1.
  EXPECT_EQ(data.GetObject(0)->parent, 1u);
}

TEST_F(AnimDataTest, MalformedLibrariesAreRefused) {
  MeshLibrary library;
  const std::vector<std::uint8_t> good = QuadLibrary();
  ASSERT_EQ(library.Parse(good), QS_OK);
  for (std::size_t size = 0; size < good.size(); ++size) {
    ASSERT_EQ(library.Parse({good.data(), size}), QS_FAIL) << size;
    // A failed parse leaves no meshes, even right after a good parse.
    EXPECT_TRUE(library.GetMeshes().empty());
  }
  // Each mesh below gives, after its name and texture, vertex start, vertex count, index start and
  // index count, in the order QuadLibrary uses.
  const std::vector<test::MeshFileVertex> four = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}};
  struct Case {
    const char* what;
    std::vector<std::uint32_t> indices;
    std::vector<test::MeshFileMesh> meshes;
    const char* logged;  // null: the library is taken
  };
  // Worked through: 'vertices past the end' asks for 1 + 4 = 5 of 4 vertices; 0xFFFFFFFF + 2 wraps
  // to 1 in 32 bits and must still be refused; a stored 0 fails because indices count from 1; an
  // empty mesh starting at 4 ends exactly at the vertex count and is taken.
  const Case cases[] = {
      {"whole range", {1, 2, 3, 4}, {{"m", "t", 0, 4, 0, 4}}, nullptr},
      {"vertices past the end", {1, 2, 3}, {{"m", "t", 1, 4, 0, 3}}, "mesh vertices out of range"},
      {"vertex range overflowing", {1}, {{"m", "t", 0xFFFFFFFFu, 2, 0, 1}}, "mesh vertices out of range"},
      {"indices past the end", {1, 2, 3}, {{"m", "t", 0, 4, 1, 3}}, "mesh indices out of range"},
      {"index range overflowing", {1}, {{"m", "t", 0, 4, 0xFFFFFFFFu, 2}}, "mesh indices out of range"},
      {"index naming the vertex before the mesh", {1, 2}, {{"m", "t", 1, 3, 0, 2}}, "out of its vertex range"},
      {"index zero", {0}, {{"m", "t", 0, 4, 0, 1}}, "out of its vertex range"},
      {"index past the mesh", {2, 3, 4, 5}, {{"m", "t", 0, 3, 0, 4}}, "out of its vertex range"},
      {"empty mesh", {}, {{"m", "t", 4, 0, 0, 0}}, nullptr},
      {"two meshes side by side", {1, 2, 3, 1, 3, 4}, {{"a", "t", 0, 4, 0, 3}, {"b", "t", 0, 4, 3, 3}}, nullptr},
      {"two meshes over one vertex range", {1, 2, 3, 2, 3, 4}, {{"a", "t", 0, 4, 0, 3}, {"b", "t", 0, 4, 3, 3}},
       nullptr},
      // Rewritten for the first mesh, the second's indices would name vertex 0 (stored 0).
      {"one index range, rewritten to index zero", {1, 2, 3}, {{"a", "t", 0, 3, 0, 3}, {"b", "t", 0, 3, 0, 3}},
       "index range shared"},
      // Rewritten for the first mesh (2, 3, 4 become 1, 2, 3), the second's would still lie
      // inside its own vertices and be rewritten again to 0, 1, 2.
      {"one index range, rewritten twice", {2, 3, 4}, {{"a", "t", 0, 4, 0, 3}, {"b", "t", 0, 4, 0, 3}},
       "index range shared"},
      {"overlapping index ranges", {2, 3, 4, 4}, {{"a", "t", 0, 4, 0, 3}, {"b", "t", 0, 4, 2, 2}},
       "index range shared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that Logged sees only this case's messages.
    system.debugOutput.clear();
    EXPECT_EQ(library.Parse(test::MeshLibraryFile(c.indices, four, c.meshes)), c.logged ? QS_FAIL : QS_OK);
    // A refused library keeps no meshes at all, not even those before the bad mesh.
    EXPECT_EQ(library.GetMeshes().size(), c.logged ? 0u : c.meshes.size());
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << system.debugOutput;
    }
  }
  // Side by side, each mesh keeps the vertices its own indices name.
  ASSERT_EQ(library.Parse(test::MeshLibraryFile({2, 3, 4, 1, 2, 3}, four, {{"a", "t", 0, 4, 0, 3}, {"b", "t", 0, 4, 3, 3}})),
            QS_OK);
  const auto indices = [](const lightwave::Mesh& mesh) {
    return std::vector<std::uint32_t>(mesh.indices, mesh.indices + mesh.indexCount);
  };
  // Mesh a's stored 2, 3, 4 lose one each and give 1, 2, 3; mesh b's 1, 2, 3 give 0, 1, 2, each
  // range rewritten once.
  EXPECT_EQ(indices(library.GetMeshes()[0]), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(indices(library.GetMeshes()[1]), (std::vector<std::uint32_t>{0, 1, 2}));
  std::vector<std::uint8_t> huge = good;
  // All ones in the first 32-bit field of an otherwise good library must be refused.
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
  EXPECT_EQ(library.Parse(huge), QS_FAIL);
}

}  // namespace
