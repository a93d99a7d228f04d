#pragma once
// A level world in a temporary folder: the folder is the current directory (where "td/"
// lives), a per-user folder holds "profiles.xml", and every singleton is fresh per test.

#include <memory>
#include <string>

#include "Core/Base/Encoding.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Src/td/level/TDMap.h"
#include "tests/Core/File/LayeredImageFixture.h"

namespace test {

class TDLevelTest : public LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    file::UserDataFileContainer::CreateInstance()->SetRoot(
        base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
  }

  // A level file with the given inner XML of "map" (budget and li included by the caller).
  void PutLevel(const std::string& path, const std::string& inner) { Put(path, "<map>" + inner + "</map>"); }

  std::unique_ptr<TDMap> MakeMap() { return std::make_unique<TDMap>(); }
};

// A level start may open the unlock message, which holds the level at speed 0. Tests of the
// simulation close it as its "ok" does; the input tests press the button itself.
inline void CloseUnlockMessage(TDMap& map) {
  if (map.state != TDMap::kUnlockMessage) return;
  map.state = TDMap::kPlaying;
  map.speed = 1.0f;
}

}  // namespace test
