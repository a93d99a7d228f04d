// The sample particle file of the build tree through the engine and our particle library:
// every effect the game names makes an emitter, runs and draws from its loaded atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Platform/System/Directory.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::ParticleEmitter;
using render::ParticleSystem;

// What the game asks for by name, and what the sample sheets name for towers, bullets and
// spells.
const char* const kNames[] = {
    "build",        "upgrade",      "active",        "damage_h",      "t_line",     "portal_1",   "blow_bub",
    "hammer",       "btfly",        "sh_snow",       "fog_01",        "blik_1",     "blik_2",     "blik_4",
    "fire_muzzle",  "smoke_cannon", "smoke_mortar",  "portal_summon", "trail_acid", "trail_fire", "trail_sky",
    "hit_arrow",    "hit_acid",     "hit_fire",      "hit_cannon",    "hit_stun",   "hit_mortar", "hit_tar",
    "hit_portal",   "spell_fireball", "spell_frost", "spell_poison",  "spell_roots", "spell_might",
};

// The fixture works from TD_CONTENT_DIR and goes back to the previous directory in TearDown. It
// loads the sample file once per test with the recording render, so the atlases can get device
// textures.
class SampleParticlesTest : public testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    ASSERT_EQ(render.Init(), QS_OK);
    ParticleSystem& particles = *ParticleSystem::Instance();
    particles.SetBaseFolder("td/fx/");
    // A render is passed here, unlike the loads in ParticleSystemTest, which pass nullptr.
    particles.Load("fx2.ptc", &render);
  }
  void TearDown() override {
    // Singletons go before the directory is restored.
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  // Particles drawn in one frame.
  std::uint32_t Draw(ParticleEmitter& emitter) {
    std::uint32_t drawn = 0;
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      render::Graphics graphics(&render);
      // drawnCount points at the local counter, which is read only after Replay. The Graphics
      // object ends at the brace, before RecordEndScene.
      auto param = graphics.DrawParticles(&emitter);
      param->drawnCount = &drawn;
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    EXPECT_EQ(render.Replay(), QS_OK);
    return drawn;
  }

  test::FakeSystem system;
  test::RecordingRender render;

 private:
  std::string mPrevious;
};

TEST_F(SampleParticlesTest, TheFileLoadsWithItsAtlasesWithoutAComplaint) {
  ParticleSystem& particles = *ParticleSystem::Instance();
  // At least every named effect exists; the file may hold more templates.
  EXPECT_GE(particles.GetTemplates().size(), std::size(kNames));
  ASSERT_GT(particles.GetAtlasCount(), 0u);
  for (std::size_t i = 0; i < particles.GetAtlasCount(); ++i) {
    ASSERT_NE(particles.GetAtlas(i), nullptr) << i;
    EXPECT_NE(particles.GetAtlas(i)->GetDeviceTexture(), nullptr) << i;
  }
  // Neither the reader nor the loader had anything to say.
  EXPECT_EQ(system.debugOutput.find("particle"), std::string::npos) << system.debugOutput;
}

TEST_F(SampleParticlesTest, EveryNamedEffectRunsAndDrawsWithinTwoSeconds) {
  ParticleSystem& particles = *ParticleSystem::Instance();
  render.log = false;
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    std::unique_ptr<ParticleEmitter> emitter = particles.CreateEmitter(name);
    ASSERT_NE(emitter, nullptr);
    // Loop mode 1 keeps the effect playing, which the state check after the frames expects.
    emitter->SetLoopMode(1);
    emitter->SetPosition({512, 384}, 0);
    emitter->SetState(ParticleEmitter::StatePlaying);
    std::uint32_t most = 0;
    // At most 120 frames of 1/60 s, two seconds, stopping at the first frame that draws anything.
    for (int frame = 0; frame < 120 && most == 0; ++frame) {
      emitter->Update(1.0 / 60.0);
      most = std::max(most, Draw(*emitter));
    }
    EXPECT_GT(most, 0u);
    EXPECT_EQ(emitter->GetState(), ParticleEmitter::StatePlaying) << "a looping effect plays on";
  }
  // No named effect is reported as undrawable.
  EXPECT_EQ(system.debugOutput.find("cannot be drawn"), std::string::npos) << system.debugOutput;
}

}  // namespace
