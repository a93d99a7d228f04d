#pragma once
// The particle effects of one particle file of our particle library (Platform/Particles): a
// template emitter per effect name, the file's atlases as images, and instances by name.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Base/Singletone.h"

namespace ptc {
class Library;
}

namespace render {

class Image;
class ParticleEmitter;
class Render;

// What the system shares with its emitters, which may outlive it at shut-down and still
// free their library emitters then.
struct ParticleShared {
  std::unique_ptr<ptc::Library> library;
  std::vector<std::unique_ptr<Image>> atlases;  // by the library's atlas index; null: failed
  std::set<int> reportedAtlases;                // lists of these atlases were skipped, logged
};

class ParticleSystem : public base::Singletone<ParticleSystem> {
 public:
  using LibraryFactory = std::function<std::unique_ptr<ptc::Library>()>;

  // The singleton on the library of the innermost ScopedLibrary, else on our own library.
  static ParticleSystem* CreateSingletone();
  explicit ParticleSystem(std::unique_ptr<ptc::Library> library);
  // Deletes the templates and the atlas images, and closes the file.
  ~ParticleSystem() override;

  // The resource manager: the atlas images hold texture resources.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // Put in front of the particle file's name and of its atlases' names ("td/fx/").
  void SetBaseFolder(const std::string& folder) { mBaseFolder = folder; }
  const std::string& GetBaseFolder() const { return mBaseFolder; }

  // Reads the particle file base folder + `name` (UTF-8; `name` itself, else with ".ptc"),
  // makes a template of every emitter in its folders and an image of every atlas through
  // `render` (none when it is null). A missing or unreadable file leaves no templates
  // (logged). A second load replaces the first.
  void Load(const std::string& name, Render* render);
  // A new stopped instance of the effect `name`; null when there is none.
  std::unique_ptr<ParticleEmitter> CreateEmitter(const std::string& name) const;
  // Makes `emitter` what CreateEmitter(name) would return, reusing it and its library
  // emitter's storage; false (the emitter unchanged) when there is no such effect.
  bool RenewEmitter(ParticleEmitter& emitter, const std::string& name) const;
  // Deletes every atlas image (before the renderer and the textures go).
  void ReleaseAtlases();

  int GetInterpolationMode() const { return mInterpolationMode; }
  int GetLoopMode() const { return mLoopMode; }
  const std::map<std::string, std::unique_ptr<ParticleEmitter>>& GetTemplates() const { return mTemplates; }
  std::size_t GetAtlasCount() const;
  // Null past the end and for an atlas whose image failed.
  Image* GetAtlas(std::size_t index) const;
  int GetFile() const { return mFile; }
  ptc::Library& GetLibrary() const;

  // While one lives, a new singleton is made on the library its factory returns (tests put
  // a recording fake in). Scopes nest.
  class ScopedLibrary {
   public:
    explicit ScopedLibrary(LibraryFactory factory);
    ~ScopedLibrary();
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;

   private:
    friend class ParticleSystem;
    LibraryFactory mFactory;
    ScopedLibrary* mPrevious;
  };

 private:
  void Walk(const char* folder, int depth);
  void CloseFile();

  std::string mBaseFolder;
  std::map<std::string, std::unique_ptr<ParticleEmitter>> mTemplates;
  std::shared_ptr<ParticleShared> mShared;
  int mInterpolationMode = 1;
  int mLoopMode = 0;
  int mFile = 0;

  static inline ScopedLibrary* sScope = nullptr;
};

}  // namespace render
