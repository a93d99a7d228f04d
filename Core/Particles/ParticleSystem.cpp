/*
 * Holds the particle file open in the library and a template emitter per effect name, plus the
 * shared library and atlas images its emitters share. The singleton is built on the innermost
 * ScopedLibrary's factory, else on a library logging through our log. Load clears the previous
 * file and opens the new one by name with extension probing. It hands the whole text to the
 * library, walks the file's folders into templates, then makes one image per atlas index.
 * CreateEmitter and RenewEmitter duplicate a template.
 */
#include "Core/Particles/ParticleSystem.h"

#include <span>
#include <string_view>
#include <utility>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Resource/ResourceManager.h"
#include "Platform/Particles/ParticleLibrary.h"

namespace render {

namespace {

// Tried in order: the name as given, then with ".ptc". The index of the match is used when
// reading.
constexpr std::wstring_view kParticleExtensions[] = {L"", L".ptc"};
// A particle file is text describing effects; anything larger is not one.
constexpr std::uint32_t kMaxParticleFileBytes = 64u << 20;
// Deeper folders than any effect file needs are not walked.
constexpr int kMaxFolderDepth = 16;

std::unique_ptr<ptc::Library> MakeLibrary() {
  return ptc::CreateLibrary([](std::string_view line) {
    // The library's UTF-8 log lines are widened for our log.
    QS_LOG(L"particles: %s\n") << base::Utf8ToWide(std::string(line));
  });
}

}  // namespace

ParticleSystem::ScopedLibrary::ScopedLibrary(LibraryFactory factory)
    : mFactory(std::move(factory)), mPrevious(sScope) {
  // The scope pushes itself onto a stack that its destructor pops. Scopes must therefore end in
  // reverse order, as automatic variables do.
  sScope = this;
}

ParticleSystem::ScopedLibrary::~ScopedLibrary() { sScope = mPrevious; }

ParticleSystem* ParticleSystem::CreateSingletone() {
  // Only consulted when the singleton is made; a scope with an empty factory falls back to our own
  // library.
  std::unique_ptr<ptc::Library> library = sScope && sScope->mFactory ? sScope->mFactory() : MakeLibrary();
  return new ParticleSystem(std::move(library));  // owned by the registry from its construction on
}

ParticleSystem::ParticleSystem(std::unique_ptr<ptc::Library> library) : mShared(std::make_shared<ParticleShared>()) {
  // A factory returning null also falls back, so mShared->library is never null.
  mShared->library = library ? std::move(library) : MakeLibrary();
}

ParticleSystem::~ParticleSystem() {
  mTemplates.clear();
  ReleaseAtlases();
  CloseFile();
}

std::vector<base::SingletoneBase*> ParticleSystem::GetDependencies() {
  return {resource::ResourceManager::Instance()};
}

ptc::Library& ParticleSystem::GetLibrary() const { return *mShared->library; }

std::size_t ParticleSystem::GetAtlasCount() const { return mShared->atlases.size(); }

Image* ParticleSystem::GetAtlas(std::size_t index) const {
  return index < mShared->atlases.size() ? mShared->atlases[index].get() : nullptr;
}

void ParticleSystem::CloseFile() {
  if (mFile > 0) mShared->library->CloseFile(mFile);
  mFile = 0;
}

void ParticleSystem::Load(const std::string& name, Render* render) {
  // Cleared before any failure can return, so a failed load leaves no templates, atlases or open
  // file.
  mTemplates.clear();
  ReleaseAtlases();
  CloseFile();

  const std::wstring path = base::Utf8ToWide(mBaseFolder + name);
  file::FileManager& files = *file::FileManager::Instance();
  int extension = 0;
  std::unique_ptr<file::FileInfo> info =
      files.Open(path, std::span<const std::wstring_view>(kParticleExtensions), &extension);
  if (!info) {
    QS_LOG(L"%s(0): particle file not found, there are no particle effects\n") << path;
    return;
  }
  // Read by the name that was found: a pack entry's own path lacks the mount's prefix.
  const std::size_t found = extension > 0 && static_cast<std::size_t>(extension) < std::size(kParticleExtensions)
                                ? static_cast<std::size_t>(extension)
                                : 0;
  std::string bytes;
  if (!base::ReadWholeFile(files, path + std::wstring(kParticleExtensions[found]), bytes, kMaxParticleFileBytes)) {
    QS_LOG(L"%s(0): the particle file cannot be read, there are no particle effects\n") << path;
    return;
  }
  // Taken before the terminator is added, so the library is told the text's length without it.
  const std::size_t size = bytes.size();
  bytes.push_back('\0');  // readers that look for the end find it
  ptc::Library& library = *mShared->library;
  const int file = library.OpenFile(bytes.data(), size);
  if (file <= 0) {
    QS_LOG(L"%s(0): not a particle file, there are no particle effects\n") << info->GetFullPath();
    return;
  }
  // Set only on success, so CloseFile never closes a failed handle.
  mFile = file;
  Walk("", 0);

  const int atlases = library.GetStaticAtlasCount(file);
  for (int i = 0; i < atlases; ++i) {
    ptc::AtlasRecord record;
    std::unique_ptr<Image> image;
    if (library.GetStaticAtlas(file, i, record) && record.file && render) {
      const std::wstring atlasPath = base::Utf8ToWide(mBaseFolder + record.file);
      if (render->CreateImage(atlasPath, nullptr, image) != QS_OK) {
        image.reset();
        QS_LOG(L"%s(0): particle atlas cannot be loaded\n") << atlasPath;
      }
    }
    // Pushed even when null, so entry i stays atlas i, as Draw indexes by list.atlas.
    mShared->atlases.push_back(std::move(image));
  }
}

void ParticleSystem::Walk(const char* folder, int depth) {
  ptc::Library& library = *mShared->library;
  // Example: with a limit of 16, a folder at depth 17 is logged and skipped.
  if (depth > kMaxFolderDepth) {
    QS_LOG(L"particles: folders deeper than %d are left out\n") << kMaxFolderDepth;
    return;
  }
  // A folder that cannot be entered returns without the ".." below, so the current folder stays
  // the parent's.
  if (!library.SetCurrentFolder(mFile, folder)) return;
  ptc::FindRecord record;
  for (const char* entry = library.FindFirst(mFile, record, ptc::kFindFolders | ptc::kFindEmitters); entry;
       entry = library.FindNext(mFile, record)) {
    // An entry with no emitter is a folder and is walked one level deeper.
    if (record.emitter == 0) {
      // The entry's name may live in the walk's record only until the next call.
      const std::string sub(entry);
      Walk(sub.c_str(), depth + 1);
      continue;
    }
    const std::string name(entry);
    const int handle = library.LoadEmitter(mFile, name.c_str());
    if (handle <= 0) continue;
    (void)library.GetFileName(mFile);
    (void)library.HasTextures(mFile);
    auto emitter = std::make_unique<ParticleEmitter>(mShared, handle);
    // Mode 0 keeps the library's default, 1 switches interpolation on, and any other value
    // switches it off.
    if (mInterpolationMode != 0) library.SetInterpolationMode(handle, mInterpolationMode == 1);
    library.SetLoopMode(handle, mLoopMode);
    // Keys are bare entry names without their folders, so equal names in different folders
    // collide; the one walked later wins.
    auto [place, added] = mTemplates.try_emplace(name, nullptr);
    if (!added) QS_LOG(L"particles: a later effect \"%s\" replaces the earlier one\n") << base::Utf8ToWide(name);
    place->second = std::move(emitter);  // the replaced template frees its library emitter
  }
  // Returns to the parent, so the caller's find continues in its own folder.
  library.SetCurrentFolder(mFile, "..");
}

std::unique_ptr<ParticleEmitter> ParticleSystem::CreateEmitter(const std::string& name) const {
  auto found = mTemplates.find(name);
  if (found == mTemplates.end()) return nullptr;
  // The duplicate starts stopped, with its own library emitter.
  return found->second->Duplicate();
}

bool ParticleSystem::RenewEmitter(ParticleEmitter& emitter, const std::string& name) const {
  auto found = mTemplates.find(name);
  if (found == mTemplates.end()) return false;
  emitter.RenewFrom(*found->second);
  return true;
}

void ParticleSystem::ReleaseAtlases() {
  // The reported set goes too, so a skipped atlas is logged again after a reload.
  mShared->atlases.clear();
  mShared->reportedAtlases.clear();
}

}  // namespace render
