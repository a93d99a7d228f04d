#pragma once
// Particle files written for tests, and a library whose log lines are kept.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Particles/ParticleLibrary.h"

namespace ptc_test {

// One atlas "a.png" 256 × 128 with frames "dot" (0, 0, 16 × 16) and "wide" (64, 32, 32 × 16).
inline const char* kAtlas =
    "<atlas file='a.png' width='256' height='128'>"
    "<frame name='dot' x='0' y='0' w='16' h='16'/><frame name='wide' x='64' y='32' w='32' h='16'/>"
    "</atlas>";

// A file with one emitter "e" at the root: `emitter` and `type` are extra attributes.
inline std::string OneEmitter(const std::string& emitter, const std::string& type, const std::string& seed = "7") {
  return "<particles version='1' seed='" + seed + "'>" + kAtlas + "<emitter name='e' " + emitter +
         "><type frame='dot' " + type + "/></emitter></particles>";
}

struct Lib {
  std::vector<std::string> log;
  std::unique_ptr<ptc::Library> lib = ptc::CreateLibrary([this](std::string_view l) { log.emplace_back(l); });
  ptc::Library* operator->() { return lib.get(); }

  int Open(const std::string& text) { return lib->OpenFile(text.data(), text.size()); }
  // The root emitter "e" of `text`; fails the test when it cannot be made.
  int Emitter(const std::string& text) {
    const int file = Open(text);
    EXPECT_GT(file, 0) << (log.empty() ? "" : log.back());
    return file > 0 ? lib->LoadEmitter(file, "e") : 0;
  }
  std::string Log() const {
    std::string all;
    for (const auto& l : log) all += l + "\n";
    return all;
  }
};

// Every vertex record of every list of `emitter`, in order.
struct Drawn {
  std::vector<ptc::RenderedList> lists;
  std::vector<ptc::ParticleVertices> particles;
};
inline Drawn Draw(ptc::Library& lib, int emitter) {
  Drawn d;
  ptc::RenderedList list;
  for (int n = lib.FirstRenderedList(emitter, list); n > 0; n = lib.NextRenderedList(list)) {
    d.lists.push_back(list);
    ptc::ParticleVertices v;
    int got = 0;
    while (lib.NextParticleVertices(list, v)) {
      d.particles.push_back(v);
      ++got;
    }
    EXPECT_EQ(got, n);
  }
  return d;
}

inline int Live(ptc::Library& lib, int emitter) { return int(Draw(lib, emitter).particles.size()); }

}  // namespace ptc_test
