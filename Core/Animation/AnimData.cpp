/*
 * Loads an animation resource: DoLoad reads the whole file, Parse turns its bytes into a header, a
 * time range and objects with their envelopes, and ResolveMeshes then points each object at a mesh
 * in a mesh library beside the file. Libraries are fetched through the resource manager once per
 * name and kept in mLibraries until Clear. Any failure clears the object, so callers see either a
 * fully resolved animation or nothing.
 */
#include "Core/Animation/AnimData.h"

#include "Core/Animation/ByteReader.h"
#include "Core/Animation/MeshLibrary.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileManager.h"
#include "Core/Resource/ResourceManager.h"

namespace animation {
namespace {

// Cap passed to ReadWholeFile: 64 MiB.
constexpr std::uint32_t kMaxFileSize = 64u << 20;
// Key count, pre and post behaviour: three u32 in front of each envelope's keys.
constexpr std::uint64_t kEnvelopeHeaderBytes = 12;
// Three empty strings, four u32 and ten empty envelopes.
constexpr std::uint64_t kMinObjectBytes = 3 * 4 + 4 * 4 + kChannelCount * kEnvelopeHeaderBytes;

// Reads the key count and both behaviours, then copies the keys byte for byte as 36-byte records.
// Holds is checked before resize, so a corrupt count fails instead of allocating.
bool ReadEnvelope(ByteReader& in, Envelope& envelope) {
  std::uint32_t count = 0;
  if (!in.U32(count) || !in.U32(envelope.pre) || !in.U32(envelope.post)) return false;
  if (!in.Holds(count, sizeof(Key))) return false;  // a short run of keys is an error too
  envelope.keys.resize(count);
  return in.Raw(envelope.keys.data(), count, sizeof(Key));
}

// Checked before any library lookup, so these objects never make ResolveMeshes load a library and
// their mesh stays null.
bool IsNoMesh(const std::string& library, const std::string& mesh) {
  return library == "null" || library == "screen_res" || mesh == "null";
}

}  // namespace

AnimData::AnimData() = default;

AnimData::~AnimData() = default;

QSResultEnum AnimData::Destroy() { return resource::ResourceManager::Release<AnimData>(this); }

// Used on unload and on every failure path, so a failed load leaves no objects, libraries or
// header behind.
void AnimData::Clear() {
  mObjects.clear();
  mLibraries.clear();
  mHeader.clear();
  mStart = mEnd = 0.0f;
}

// Layout: header string, start and end time as f32, object count, then per object three strings,
// parent, two flags and a colour switch as u32, four colour envelopes when the switch is 1, and
// ten channel envelopes. The u32 fields are read little-endian.
QSResultEnum AnimData::Parse(std::span<const std::uint8_t> bytes) {
  Clear();
  ByteReader in(bytes);
  // Every failure goes through here: it logs the byte where reading stopped and drops what was
  // read so far.
  const auto fail = [&](const wchar_t* what) {
    QS_LOG(L"animation %s: %s at byte %d\n") << GetName() << what << static_cast<std::uint32_t>(in.Position());
    Clear();
    return QS_FAIL;
  };

  std::uint32_t count = 0;
  if (!in.String(mHeader) || !in.F32(mStart) || !in.F32(mEnd) || !in.U32(count)) return fail(L"short header");
  // With kMinObjectBytes at 148, a count too large for the remaining bytes is rejected before
  // reserve allocates: 148 bytes left allow one object, not two.
  if (!in.Holds(count, kMinObjectBytes)) return fail(L"object count beyond the file");
  mObjects.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto object = std::make_unique<AnimObject>();
    std::uint32_t parent = 0, flag1 = 0, flag2 = 0, colour = 0;
    if (!in.String(object->name) || !in.String(object->libraryName) || !in.String(object->meshName) ||
        !in.U32(parent) || !in.U32(flag1) || !in.U32(flag2) || !in.U32(colour)) {
      return fail(L"short object record");
    }
    // Parent counts from 1, with 0 for none, so values up to count are valid: with 3 objects,
    // stored 3 becomes index 2 and stored 4 is rejected.
    if (parent > count) return fail(L"parent index out of range");
    object->hasParent = parent != 0;
    object->parent = parent != 0 ? parent - 1 : 0;
    // Only exactly 1 counts as set.
    object->flag1 = flag1 == 1;
    object->flag2 = flag2 == 1;
    object->hasColor = colour == 1;
    // Without the switch the colour envelopes keep no keys and evaluate to 0.
    if (object->hasColor) {
      for (Envelope& envelope : object->color) {
        if (!ReadEnvelope(in, envelope)) return fail(L"short colour envelope");
      }
    }
    for (Envelope& envelope : object->channels) {
      if (!ReadEnvelope(in, envelope)) return fail(L"short envelope");
    }
    mObjects.push_back(std::move(object));
  }
  return QS_OK;
}

// For each object that names a mesh, finds or loads its library and looks the mesh up by exact
// name; the first missing library or mesh fails the whole animation.
QSResultEnum AnimData::ResolveMeshes() {
  const std::wstring folder = base::GetDirectory(GetName());
  for (const std::unique_ptr<AnimObject>& object : mObjects) {
    if (IsNoMesh(object->libraryName, object->meshName)) continue;
    auto found = mLibraries.find(object->libraryName);
    if (found == mLibraries.end()) {
      // Example: an animation at "anims/a.anm" naming library "props" gives "anims/props.lib".
      const std::wstring path = folder + base::WidenBytes(object->libraryName) + L".lib";
      resource::ResourcePtr handle = resource::ResourceManager::Get<lightwave::MeshLibrary>(path);
      auto* library = handle.As<lightwave::MeshLibrary>();
      if (!library) {
        QS_LOG(L"animation %s: no library %s\n") << GetName() << path;
        return QS_FAIL;
      }
      // Must precede Load, since a library's DoLoad fails without a renderer for its textures.
      library->SetRender(mRender);
      // A library already loaded is not loaded again, but its renderer is still replaced by this
      // one.
      if (!library->IsLoaded()) {
        if (const QSResultEnum result = library->Load(); result != QS_OK) return result;
      }
      // Only libraries that loaded are cached; a failure has already returned.
      found = mLibraries.emplace(object->libraryName, std::move(handle)).first;
    }
    // Points into the library's mesh vector, reached through the handle kept in mLibraries.
    object->mesh = found->second.As<lightwave::MeshLibrary>()->FindMesh(object->meshName);
    if (!object->mesh) {
      QS_LOG(L"animation %s: library %s has no mesh %s\n")
          << GetName() << base::WidenBytes(object->libraryName) << base::WidenBytes(object->meshName);
      return QS_FAIL;
    }
  }
  return QS_OK;
}

QSResultEnum AnimData::DoLoad() {
  std::string bytes;
  if (!base::ReadWholeFile(*file::FileManager::Instance(), GetName(), bytes, kMaxFileSize)) {
    QS_LOG(L"animation %s: cannot read\n") << GetName();
    return QS_FAIL;
  }
  // Parse logs and clears by itself.
  if (Parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) != QS_OK) return QS_FAIL;
  // Mesh failures follow a good parse, so the parsed objects and cached libraries are cleared
  // here.
  if (const QSResultEnum result = ResolveMeshes(); result != QS_OK) {
    Clear();
    return result;
  }
  return QS_OK;
}

QSResultEnum AnimData::DoUnLoad() {
  Clear();
  return QS_OK;
}

}  // namespace animation
