// libFuzzer entry: any bytes as a particle file. The reader opens it or refuses with a log
// line; an opened file's folder walk ends, its emitters run, and their lists stay within
// bounds: at most 1,024 particles, a known atlas, finite corners, the same on a rerun.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Particles/ParticleLibrary.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int kMaxEmitters = 4;  // run per input, to keep each run short

struct Walk {
  ptc::Library& lib;
  int file;
  std::vector<int> emitters;
  int entries = 0;

  void Folder(const char* name, int depth) {
    if (depth > 64) fuzz::Fail("the folder walk does not end");
    if (!lib.SetCurrentFolder(file, name)) fuzz::Fail("a listed folder cannot be entered");
    ptc::FindRecord r;
    for (const char* n = lib.FindFirst(file, r, ptc::kFindFolders | ptc::kFindEmitters); n; n = lib.FindNext(file, r)) {
      if (++entries > 100000) fuzz::Fail("more entries than a file can hold");
      const std::string entry = n;  // the walk below may not disturb the record
      if (!r.emitter) {
        Folder(entry.c_str(), depth + 1);
      } else if (emitters.size() < kMaxEmitters) {
        const int e = lib.LoadEmitter(file, entry.c_str());
        if (e <= 0) fuzz::Fail("a listed emitter does not load");
        emitters.push_back(e);
      }
    }
    lib.SetCurrentFolder(file, "..");
  }
};

// The emitter's lists after a short run, as bytes.
std::string Run(ptc::Library& lib, int emitter, int atlases) {
  const int e = lib.DuplicateEmitter(emitter);
  if (e <= 0) fuzz::Fail("an emitter does not duplicate");
  lib.SetInterpolationMode(e, true);
  lib.SetLoopMode(e, 1);
  lib.SetPosition(e, {100, 100});
  lib.ToInterval1(e);
  std::string out;
  for (double step : {16.0, 50.0, 2000.0}) {
    lib.Update(e, step);
    ptc::RenderedList list;
    for (int n = lib.FirstRenderedList(e, list); n > 0; n = lib.NextRenderedList(list)) {
      if (n > ptc::kMaxListParticles) fuzz::Fail("a list longer than 1,024 particles");
      if (list.atlas < 0 || list.atlas >= atlases) fuzz::Fail("a list names no atlas of the file");
      ptc::ParticleVertices v;
      int got = 0;
      while (lib.NextParticleVertices(list, v)) {
        for (const auto& c : v.corners)
          if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.u) || !std::isfinite(c.v))
            fuzz::Fail("a corner is not finite");
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
        ++got;
      }
      if (got != n) fuzz::Fail("a list hands out another count of particles than it says");
    }
  }
  lib.Free(e);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int logged = 0;
  auto lib = ptc::CreateLibrary([&](std::string_view) { ++logged; });
  const int file = lib->OpenFile(reinterpret_cast<const char*>(data), size);
  if (file <= 0) {
    if (logged == 0) fuzz::Fail("refused without a log line");
    return 0;
  }
  const int atlases = lib->GetStaticAtlasCount(file);
  for (int i = 0; i < atlases; ++i) {
    ptc::AtlasRecord a;
    if (!lib->GetStaticAtlas(file, i, a) || !a.file || !*a.file) fuzz::Fail("an atlas without its file name");
  }
  Walk walk{*lib, file, {}};
  walk.Folder("", 0);
  // Same file, same calls: the same particles (each side's first duplicate of each emitter).
  auto again = ptc::CreateLibrary();
  const int file2 = again->OpenFile(reinterpret_cast<const char*>(data), size);
  Walk walk2{*again, file2, {}};
  walk2.Folder("", 0);
  if (walk2.emitters.size() != walk.emitters.size()) fuzz::Fail("a second reading differs");
  for (std::size_t i = 0; i < walk.emitters.size(); ++i)
    if (Run(*lib, walk.emitters[i], atlases) != Run(*again, walk2.emitters[i], atlases))
      fuzz::Fail("a rerun makes other particles");
  return 0;
}
