// The generated particle file: every effect the game or a sheet names is there, shows
// particles, and one-shot effects end by themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Platform/Particles/ParticleTestKit.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// onFire, onAmmo and onHit of every row of the sheets in the build tree.
std::set<std::string> SheetEffects() {
  std::set<std::string> names;
  for (const char* sheet : {"towers", "units", "ammo"}) {
    std::istringstream text(ReadAll(std::string(TD_CONTENT_DIR) + "/td/" + sheet + "_sheet.csv"));
    std::vector<std::string> header;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> cells;
      std::stringstream row(line);
      for (std::string cell; std::getline(row, cell, ';');) cells.push_back(cell);
      if (cells.empty()) continue;
      if (cells[0] == "#") {
        if (header.empty()) header = cells;
        continue;
      }
      for (const char* column : {"onFire", "onAmmo", "onHit"}) {
        const auto at = std::find(header.begin(), header.end(), column);
        const auto i = std::size_t(at - header.begin());
        if (at != header.end() && i < cells.size() && !cells[i].empty()) names.insert(cells[i]);
      }
    }
  }
  return names;
}

// Every emitter of the file by name, loaded the way the engine walks it.
void Walk(ptc::Library& lib, int file, const char* folder, std::map<std::string, int>& out) {
  lib.SetCurrentFolder(file, folder);
  ptc::FindRecord r;
  for (const char* name = lib.FindFirst(file, r, ptc::kFindFolders | ptc::kFindEmitters); name;
       name = lib.FindNext(file, r)) {
    if (r.emitter)
      out[name] = lib.LoadEmitter(file, name);
    else
      Walk(lib, file, name, out);
  }
  lib.SetCurrentFolder(file, "..");
}

TEST(SampleEffects, EveryNamedEffectShowsParticlesAndOneShotsEnd) {
  ptc_test::Lib lib;
  const std::string text = ReadAll(std::string(TD_CONTENT_DIR) + "/td/fx/fx2.ptc");
  const int file = lib.Open(text);
  ASSERT_GT(file, 0) << lib.Log();
  EXPECT_TRUE(lib.log.empty()) << lib.Log();
  ASSERT_EQ(lib->GetStaticAtlasCount(file), 1);
  ptc::AtlasRecord atlas;
  ASSERT_TRUE(lib->GetStaticAtlas(file, 0, atlas));
  EXPECT_FALSE(ReadAll(std::string(TD_CONTENT_DIR) + "/td/fx/" + atlas.file).empty()) << atlas.file;

  std::map<std::string, int> emitters;
  Walk(*lib.lib, file, "", emitters);
  std::set<std::string> names = {"build",  "upgrade", "active", "damage_h", "t_line", "portal_1", "blow_bub",
                                 "hammer", "btfly",   "sh_snow", "fog_01",  "blik_1", "blik_2",   "blik_4"};
  const std::set<std::string> fromSheets = SheetEffects();
  ASSERT_GE(fromSheets.size(), 20u);
  names.insert(fromSheets.begin(), fromSheets.end());
  // What the game runs looped; everything else plays once and must end so its owner lets go.
  const std::set<std::string> looped = {"active", "t_line", "portal_1", "hammer", "btfly", "sh_snow", "fog_01"};

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto found = emitters.find(name);
    ASSERT_NE(found, emitters.end());
    const int e = lib->DuplicateEmitter(found->second);
    ASSERT_GT(e, 0);
    lib->SetInterpolationMode(e, true);
    lib->SetLoopMode(e, 0);
    lib->SetPosition(e, {512, 384});
    lib->ToInterval1(e);
    int most = 0;
    bool ended = false;
    for (int ms = 0; ms < 5000 && !ended; ms += 50) {
      ended = !lib->Update(e, 50);
      const auto drawn = ptc_test::Draw(*lib.lib, e);
      most = std::max(most, int(drawn.particles.size()));
      for (const auto& list : drawn.lists) EXPECT_EQ(list.atlas, 0);
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 2000);  // effects stay cheap: many play at once
    if (!looped.count(name) && name.rfind("trail_", 0) != 0) {
      EXPECT_TRUE(ended);
    }
    lib->Free(e);
  }
}

}  // namespace
